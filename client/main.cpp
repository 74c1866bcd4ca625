/*
 * Hands the command line to RunStavdesk and returns its result.
 */
#include "Stavdesk.h"

int main(int argc, char** argv)
{
    return RunStavdesk(argc, argv);
}
