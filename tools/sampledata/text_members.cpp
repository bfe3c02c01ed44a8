/*
 * Adds two short text members, a notice and a version line, to the archive writer it is given.
 */
#include "text_members.h"

namespace sampledata {

void add_text_members(GroupWriter& grp) {
  // The adjacent literals join into one string, so each carries its own CR LF to stay a separate
  // line.
  grp.add_text("SAMPLE.TXT",
               "Tolmar sample data.\r\n"
               "A small original world made by the project's generator so that the\r\n"
               "program can be seen working before you supply your own TOLMAR.GRP.\r\n");
  grp.add_text("VERSION.TXT", "sample 1\r\n");
}

}  // namespace sampledata
