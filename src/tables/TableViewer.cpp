/*
 * Lists the .LOC files, lets the user choose one by number, and shows it from today's date on,
 * paged with the cursor keys. runTableViewer repeats rounds of page length, list, choice, table
 * and the question whether to go on. The steps share members: listFiles fills the names that the
 * chosen number indexes, and readTable's counting pass sets the header line, the total and the
 * first window. The table's text is not kept; showPage reads the file again up to the end of the
 * window, and pageAfterKey moves that window.
 */
#include "tables/TableViewer.hpp"

#include <algorithm>
#include <vector>

#include "base/Cp437.hpp"
#include "base/Numbers.hpp"
#include "datafiles/LocSatsRecord.hpp"
#include "pc/Files.hpp"

namespace tables {

using namespace base::literals;
using base::formatInt;
using T = texts::TextId;

namespace {

// Pads 0 to 9 only: 7 gives 07, while 12 and negative values stay as to_string writes them.
std::string twoDigits(int v) {
    return (v < 10 && v >= 0 ? "0" : "") + std::to_string(v);
}

// Only a to z change, so names that differ in the case of other letters still sort as different.
std::string folded(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return out;
}

}  // namespace

// A missing, zero or negative setting gives the default, as does one that exceeds maxPageLines
// once 3 is added.
int pageLinesFrom(std::optional<std::int16_t> stored) {
    if (!stored || *stored <= 0 || *stored + 3 > maxPageLines) return defaultPageLines;
    return *stored + 3;
}

// The first character may be anything; the length check also keeps substr from throwing on an
// empty line.
bool isHeaderLine(std::string_view line) {
    return line.size() >= 4 && line.substr(1, 3) == "UTC";
}

// For day 17 and month 11, "--*17.11" matches: the star is at index 2, the day at 3 and 4, the
// month at 6 and 7. The character between them is not compared, and neither is a year.
bool isDateMarker(std::string_view line, int day, int month) {
    if (line.find("--") == std::string_view::npos) return false;
    std::size_t star = line.find('*');
    // The month takes the 4th and 5th characters after the star.
    if (star == std::string_view::npos || star + 5 >= line.size()) return false;
    return line.substr(star + 1, 2) == formatInt(day, 2) &&
           line.substr(star + 4, 2) == formatInt(month, 2);
}

// Line numbers count from 1; topLine is the first line shown and readLimit the last that may be
// read. An empty result means the key does not page.
std::optional<PageWindow> pageAfterKey(std::uint8_t key, PageWindow w, int totalLines,
                                       int pageLines) {
    switch (key) {
        case pc::scan::Down:
            w.topLine += 1;
            // With 10 lines and a page length of 20 this gives topLine -10 and readLimit 10;
            // showPage counts from 1, so it still shows the table from its first line.
            if (w.topLine >= totalLines - pageLines) w.topLine = totalLines - pageLines;
            w.readLimit = w.topLine + pageLines;
            return w;
        case pc::scan::Up:
            w.topLine = std::max(w.topLine - 1, 1);
            w.readLimit = std::max(w.topLine + pageLines, pageLines);
            return w;
        case pc::scan::PgDn:
            w.readLimit = w.topLine + 2 * pageLines - 1;
            if (w.readLimit >= totalLines) w.readLimit = totalLines - 1;
            w.topLine = w.readLimit - pageLines;
            return w;
        case pc::scan::PgUp:
            // Goes back as far as PgDn goes forward: with a page length of 20, from 29 to 10.
            w.topLine = std::max(w.topLine - pageLines + 1, 1);
            w.readLimit = w.topLine + pageLines;
            return w;
        default:
            return std::nullopt;
    }
}

TableViewer::TableViewer(pc::Machine& machineRef, texts::Catalogue text)
    : machine(machineRef), catalogue(text) {}

void TableViewer::runTableViewer() {
    auto& d = machine.display;
    d.clrScr();
    d.textColor(14);
    d.gotoXY(1, 1);
    pc::DateTime now = machine.now();
    todayDay = now.day;
    todayMonth = now.month;
    for (;;) {
        readPageLength();
        int row = listFiles();
        // listFiles has already shown its message by now, and its row has no use without files.
        if (locFileCount == 0) return;
        int n = askChoice(row);
        if (n == 0) return;
        // askChoice returns at most locFileCount, and 0 has left above, so the index is in range.
        readTable(locFileNames[static_cast<std::size_t>(n - 1)]);
        if (!askReadAgain()) return;
    }
}

void TableViewer::readPageLength() {
    // Stays empty when the file does not open or the record cannot be read, which pageLinesFrom
    // turns into the default.
    std::optional<std::int16_t> stored;
    pc::RecordFile file;
    if (file.open(machine.files, settingsFileName, datafiles::LocSatsRecord::size) == pc::io::ok) {
        std::array<std::uint8_t, datafiles::LocSatsRecord::size> bytes{};
        // A file without its second record leaves the usual page rather than
        // ending the tracking run for a setting of the viewer.
        if (file.read(datafiles::LocSatsRecord::pageRecord, bytes) == pc::io::ok)
            stored = datafiles::LocSatsRecord::decode(bytes).pageLineCount;
        file.close();
    }
    pageLines = pageLinesFrom(stored);
}

int TableViewer::listFiles() {
    auto& d = machine.display;
    for (auto& name : locFileNames) name.clear();
    locFileCount = 0;
    int column = 0;
    int row = 4;
    std::vector<pc::DirEntry> found = machine.files.find("*.LOC");
    // Tables are plain files: no directory, no FIFO, no link that leads nowhere.
    std::erase_if(
        found, [&](const pc::DirEntry& e) { return e.directory || !machine.files.exists(e.name); });
    // Name order without regard to letter case, so the numbers are the same on every run.
    std::stable_sort(found.begin(), found.end(), [](const pc::DirEntry& a, const pc::DirEntry& b) {
        // Names equal but for case keep the order in which find returned them.
        return folded(a.name) < folded(b.name);
    });
    if (found.empty()) {
        d.gotoXY(10, 2);
        d.writeChar(pc::key::Bell);
        d.writeLn(catalogue[T::tablesNone]);
        d.writeLn();
        d.write(catalogue[T::tablesNoneHint]);
        d.gotoXY(1, 1);
        machine.delay(4000);
        return row;
    }
    for (const auto& entry : found) {
        if (static_cast<std::size_t>(locFileCount) == maxFiles) break;
        if (locFileCount == 0) {
            d.gotoXY(1, 2);
            d.write(catalogue[T::tablesListHead]);
        }
        const pc::DateTime& t = entry.modified;
        locFileNames[static_cast<std::size_t>(locFileCount)] = entry.name;
        locFileCount += 1;
        // A control character in a name would move the cursor or clear the screen.
        std::string shown = entry.name.substr(0, listedNameWidth);
        // Without the cast, characters above 127 would be negative where char is signed and would
        // turn into question marks too. Only the shown copy changes; locFileNames keeps the name
        // needed to open the file.
        for (char& c : shown)
            if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
        d.gotoXY(column * 27 + 1, row);
        d.textColor(11);
        d.write("No" + formatInt(locFileCount, 2) + " " + shown);
        d.textColor(14);
        // The name was cut to listedNameWidth, so this subtraction cannot wrap below zero.
        d.write(std::string(listedNameWidth - shown.size(), ' ') + twoDigits(t.day) + "." +
                twoDigits(t.month) + "." + formatInt(t.year % 100, 2));
        column += 1;
        if (column == 3) {
            column = 0;
            row += 1;
        }
    }
    // Three files to a row from row 4: both three and four files return 5, since a full row has
    // already moved on.
    return row;
}

int TableViewer::askChoice(int row) {
    auto& d = machine.display;
    for (;;) {
        d.gotoXY(1, row + 3);
        d.clrEol();
        d.gotoXY(1, row + 2);
        d.clrEol();
        d.gotoXY(1, row + 2);
        d.writeLn(catalogue[T::tablesKeys]);
        d.write(catalogue[T::tablesPaging]);
        d.writeChar(25);
        d.writeChar(' ');
        d.writeChar(24);
        d.writeLn();
        d.write(catalogue[T::tablesChoice]);
        std::string text = machine.readLine();
        std::size_t a = text.find_first_not_of(' ');
        std::size_t b = text.find_last_not_of(' ');
        // A blank line never reaches parseInt, leaves -1 standing and is asked again.
        long n = -1;
        // A text that is not a number is asked again like a number out of range.
        if (a != std::string::npos && base::parseInt(text.substr(a, b - a + 1), n) && n >= 0 &&
            n <= locFileCount)
            return static_cast<int>(n);
    }
}

void TableViewer::readTable(const std::string& name) {
    auto& d = machine.display;
    d.clrScr();
    pc::TextFile file;
    if (int code = file.open(machine.files, name); code != pc::io::ok) {
        showReadError(name, code);
        return;
    }
    headerLine.clear();
    topLine = 0;
    totalLines = 0;
    // One pass counts all lines, keeps the last header line, and stops advancing topLine at the
    // first marker for today.
    bool found = false;
    std::string line;
    while (file.readLine(line)) {
        totalLines += 1;
        if (isHeaderLine(line)) headerLine = line;
        if (!found) {
            topLine += 1;
            found = isDateMarker(line, todayDay, todayMonth);
        }
    }
    file.close();
    if (!found) {
        d.gotoXY(10, 2);
        d.write(catalogue.fill(T::tablesNoToday,
                               {std::to_string(todayDay), std::to_string(todayMonth)}));
        d.gotoXY(1, 1);
        machine.readKey();
        d.clrScr();
        return;
    }
    topLine -= 1;  // the page starts with the line before today's marker
    // Leaves the page length to bound the first page, through the minimum in showPage.
    readLimit = totalLines;
    for (;;) {
        if (!showPage(name)) return;
        std::uint8_t first = machine.readKey();
        if (first == pc::key::Esc) {
            d.clrScr();
            return;
        }
        // Paging keys arrive as two codes, the second being the scan code, so any first code but
        // Esc is followed by another read.
        std::uint8_t second = machine.readKey();
        auto next = pageAfterKey(second, PageWindow{topLine, readLimit}, totalLines, pageLines);
        if (!next) {
            machine.readKey();
            d.clrScr();
            return;
        }
        topLine = next->topLine;
        readLimit = next->readLimit;
    }
}

bool TableViewer::showPage(const std::string& name) {
    auto& d = machine.display;
    pc::TextFile file;
    // The table is read again from its start for every page.
    if (int code = file.open(machine.files, name); code != pc::io::ok) {
        d.clrScr();
        showReadError(name, code);
        return false;
    }
    d.gotoXY(1, 1);
    d.textColor(11);
    d.writeLn(headerLine);
    d.textColor(14);
    std::string line;
    const int lastShown = std::min(readLimit, topLine + pageLines);
    for (int k = 1; k <= lastShown && file.readLine(line); ++k) {
        // The header already stands in row 1, so its repeats within the table are left out.
        if (k < topLine || isHeaderLine(line)) continue;
        // The screen is not cleared between pages; without this the tail of a longer old line
        // would remain.
        d.clrEol();
        d.writeLn(line);
    }
    return true;
}

void TableViewer::showReadError(const std::string& name, int code) {
    // A table that cannot be read is reported here; tracking goes on after the viewer.
    auto& d = machine.display;
    d.gotoXY(10, 2);
    d.textColor(12);
    d.write(catalogue.fill(T::tablesReadError, {name, std::to_string(code)}));
    d.textColor(14);
    d.gotoXY(1, 1);
    // Holds the message until a key is pressed; afterwards runTableViewer still asks whether to go
    // on.
    machine.readKey();
    d.clrScr();
}

bool TableViewer::askReadAgain() {
    auto& d = machine.display;
    std::uint8_t answer = 0;
    do {
        d.gotoXY(29, 2);
        d.write(std::string(30, ' '));
        d.gotoXY(29, 2);
        d.write(catalogue[T::tablesAgain]);
        // The test is on what the catalogue makes of the key, not on the key itself; K starts
        // another round and E ends the viewer.
        answer = catalogue.answer(machine.readKey());
    } while (answer != 'K' && answer != 'E');
    d.clrScr();
    return answer == 'K';
}

}  // namespace tables
