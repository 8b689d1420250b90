#pragma once
// The tracking-table viewer: lists the *.LOC tables of the station directory and
// pages through the one chosen, on the text console. The tracking cycle runs it
// for F9 between closing and reopening the map screen. This form finds no tables.

#include "platform/Machine.hpp"

namespace tables {

class TableViewer {
  public:
    explicit TableViewer(platform::Machine& machine);
    TableViewer(const TableViewer&) = delete;
    TableViewer& operator=(const TableViewer&) = delete;

    void runTableViewer();

  private:
    platform::Machine& machine;
};

}  // namespace tables
