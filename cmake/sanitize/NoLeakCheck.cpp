// Linked into the test programs of a sanitizer build that do not ask for leak checking: Qt and
// the system libraries under the widgets keep caches for the life of the process.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}
