#include <cstdio>

int main()
{
    std::printf("NUVPlayer\n");
    return 0;
}
