#include <cstdio>

int main()
{
    std::fprintf(stderr, "lumivast-streaming: the application is not assembled yet.\n");
    return 1;
}
