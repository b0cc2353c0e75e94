#include <cstdio>

int main()
{
    std::printf("audiosend\n");
    return 0;
}
