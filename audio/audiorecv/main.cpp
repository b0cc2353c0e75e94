#include <cstdio>

int main()
{
    std::printf("audiorecv\n");
    return 0;
}
