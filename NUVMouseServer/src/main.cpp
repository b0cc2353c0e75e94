#include <cstdio>

int main()
{
    std::printf("NUVMouseServer\n");
    return 0;
}
