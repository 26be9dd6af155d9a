# The editor's view: transform gizmo, picking, mouse, overlays, and the shell.
