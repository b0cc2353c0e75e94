/*
 * Supplies the traits object that makes this the gateway build.
 */
#include "CGatewayTraits.h"

CBuildTraits *tessaloBuildTraits()
{
    return new CGatewayTraits;
}
