/*
 * Hands the command line to mainBrivel, whose result becomes the exit status.
 */
#include "driver/brivel.h"

int main(int argc, char** argv) { return brivel::mainBrivel(argc, argv); }
