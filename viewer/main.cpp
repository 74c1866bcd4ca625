/*
 * Runs the viewer and passes its result on as exit code.
 */
#include "StavlinViewer.h"

int main(int argc, char** argv)
{
    return viewer::RunStavlinViewer(argc, argv);
}
