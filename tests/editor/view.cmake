# Tests of the editor's view and shell.
