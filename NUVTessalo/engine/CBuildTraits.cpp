#include "CBuildTraits.h"

#include <memory>

static std::unique_ptr<CBuildTraits> s_pTraits;

CBuildTraits::~CBuildTraits() = default;

void CBuildTraits::install(CBuildTraits *pTraits)
{
    s_pTraits.reset(pTraits);
}

const CBuildTraits *CBuildTraits::current()
{
    return s_pTraits.get();
}
