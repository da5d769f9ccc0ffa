// What the commands that make an image have in common.
#pragma once

#include "image/link.h"

#include <CLI/CLI.hpp>

// Adds --ram, which sets `ram_mib`.
void add_ram_option(CLI::App& command, uint32_t& ram_mib);

// Compresses `kernel`, saying so, links it, and checks that the result can boot.
flat_image make_flat_image(const std::filesystem::path& file, byte_view kernel, uint32_t ram_mib);

// False if the user asked for --help, and has got it.
bool parse_arguments(CLI::App& command, int argc, char** argv);

// Fails if any of standard output was lost: the last step of a command that produces nothing else.
void check_standard_output();

// The one place where an error becomes a line on standard error. Returns the exit status.
int run_command(void (*command)(int argc, char** argv), int argc, char** argv);
