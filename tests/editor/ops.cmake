# Tests of the editor's operations.
