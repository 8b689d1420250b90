#pragma once
// orbikon-data elements: RADAT.SAT and its whole sets from a file of element
// sets. fetch writes a file of chosen sets the same way.

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "CommandSupport.hpp"

namespace tool {

int elementsCommand(const Options& o, std::ostream& out, std::ostream& err);

// The 49 records of RADAT.SAT from the chosen sets, in their order; full gets
// each one's whole set.
std::vector<std::uint8_t> elementFile(const std::vector<ElementSet>& chosen,
                                      const std::string& input, bool selected, std::ostream& err,
                                      datafiles::FullElementSlots& full);

// "1 element set", "3 element sets".
std::string setCount(std::size_t n);

// A satellite the description names that the element sets lack.
void warnNotGiven(const std::string& input, const std::string& name, std::ostream& err);

}  // namespace tool
