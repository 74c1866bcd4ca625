/*
 * Hands the command line to service::RunService and returns its result.
 */
#include "ServiceHost.h"

int main(int argc, char** argv)
{
    return service::RunService(argc, argv);
}
