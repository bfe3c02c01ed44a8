#pragma once
// Prints what the last compile left: the cells with their reference marks and
// the keyword that begins each instruction, the labels, the actor tables and
// every filled definition table.
#include <cstdio>

namespace scripttool {

void print_cells(std::FILE* out);
void print_labels(std::FILE* out);
void print_pictures(std::FILE* out);
void print_tables(std::FILE* out);

}  // namespace scripttool
