#pragma once
// The tracking-table viewer: lists the *.LOC tables of the station directory,
// opens the chosen one at today's date and pages through it on the text console.
// The tracking shell runs runTableViewer for F9, with the graphics surface closed.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pc/Machine.hpp"
#include "texts/Catalogue.hpp"

namespace tables {

inline constexpr int defaultPageLines = 22;
// A page shows pageLines + 1 lines under the header row, each ended with a line
// end that must not scroll the 25-row screen.
inline constexpr int maxPageLines = 22;

// pageLines from LOCSATS.DTA's stored value (lines per page less 3): 22 without
// the file, and for a stored value of 0 or less or one whose page would overrun
// the screen.
int pageLinesFrom(std::optional<std::int16_t> stored);

// Characters 2 to 4 are "UTC".
bool isHeaderLine(std::string_view line);
// The line holds "--" and a "*" whose next two characters are the day and whose
// 4th and 5th are the month, each compared with the number right-aligned in two
// characters (" 5", not "05").
bool isDateMarker(std::string_view line, int day, int month);

// The window of the page loop: lines topLine..topLine + pageLines of the first
// readLimit lines are shown.
struct PageWindow {
    int topLine = 0;
    int readLimit = 0;
    friend bool operator==(const PageWindow&, const PageWindow&) = default;
};
// The window after the second key of the page loop (the scan code of an arrow or
// page key, or the same code typed as a letter); nullopt for a key that leaves.
std::optional<PageWindow> pageAfterKey(std::uint8_t key, PageWindow window, int totalLines,
                                       int pageLines);

class TableViewer {
  public:
    static constexpr std::size_t maxFiles = 50;
    static constexpr std::size_t listedNameWidth = 13;
    static constexpr std::string_view settingsFileName = "LOCSATS.DTA";

    explicit TableViewer(pc::Machine& machine, texts::Catalogue text = {});
    TableViewer(const TableViewer&) = delete;
    TableViewer& operator=(const TableViewer&) = delete;

    // The whole viewer; returns on the choice 0, when there is no table file, or on
    // the answer E to reading again.
    void runTableViewer();

    int pageLines = defaultPageLines;
    // Whole names, though the list shows at most 13 characters of each.
    std::array<std::string, maxFiles> locFileNames{};
    int locFileCount = 0;
    int topLine = 0;
    int readLimit = 0;
    int totalLines = 0;
    int todayDay = 1;
    int todayMonth = 1;
    std::string headerLine;

  private:
    void readPageLength();
    // The numbered list; the row below its last entry line.
    int listFiles();
    // 0 to return to tracking, else the file's number.
    int askChoice(int row);
    void readTable(const std::string& cp437Name);
    // False when the file could not be read again.
    bool showPage(const std::string& cp437Name);
    void showReadError(const std::string& cp437Name, int code);
    bool askReadAgain();

    pc::Machine& machine;
    const texts::Catalogue catalogue;
};

}  // namespace tables
