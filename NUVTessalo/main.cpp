#include <cstdio>

int main()
{
    std::printf("Tessalo\n");
    return 0;
}
