#include <cstdio>

int main()
{
    std::printf("NUVApiServer\n");
    return 0;
}
