// Linked with one whole library of the core and only what that library says it uses: the program
// links only when no unit of the library reaches a folder above it. It is never run.
int main()
{
    return 0;
}
