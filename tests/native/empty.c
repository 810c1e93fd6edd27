/* A shared object that exports none of the native library's entry points. */
int orv_empty_library_marker(void) { return 0; }
