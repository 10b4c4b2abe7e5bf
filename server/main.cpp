/*
 * Hands the arguments to the command-line runner and returns its exit status.
 */
#include "cli/cli.h"

int main(int argc, char** argv) {
    return server::cli::run(argc, argv);
}
