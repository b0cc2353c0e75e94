#include <cstdio>

int main()
{
    std::printf("TessaloSettings\n");
    return 0;
}
