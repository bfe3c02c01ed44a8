#pragma once
#include "grp_writer.h"

namespace sampledata {
// Small text members: what the sample data is, and its version.
void add_text_members(GroupWriter& grp);
}
