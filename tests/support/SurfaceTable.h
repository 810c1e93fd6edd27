/*
 * Turns the table's text into entries and checks them against the live registry in both
 * directions: what is registered but not listed, and what is listed but not registered. A member
 * is identified by place, class and name together; its kind is compared separately and its line
 * number serves the messages. Parsing and comparing gather their findings as lines of text rather
 * than stopping at the first, so one run shows them all. Only a file that can't be opened throws.
 */
#pragma once
// The script surface table (tests/scripting/script_surface.tsv) and its comparison with the live
// registry. One row per member, tab-separated: place, class, member, kind (further columns are
// free); "#" starts a comment. Kinds: function, static, get, getset, set, const, callback.
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "lua/Surface.h"

namespace testsupport {

struct SurfaceEntry {
    std::string place, owner, member, kind;
    // Counted from 1 and including blank and comment lines, so it matches what an editor shows.
    int line = 0;
};

inline const std::set<std::string>& SurfaceKinds() {
    // The message for an unknown kind in ParseSurfaceTable spells this list out again; a new kind
    // has to be added in both places.
    static const std::set<std::string> kinds = {"function", "static", "get", "getset", "set", "const", "callback"};
    return kinds;
}

// Empty cells are kept so that columns don't shift: "a\t\tb" gives "a", "" and "b". The result has
// at least one cell, even for an empty line.
inline std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> cells;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        cells.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return cells;
        start = tab + 1;
    }
}

inline std::string Trim(const std::string& s) {
    // Strips spaces and the carriage return that getline leaves from Windows line endings. Tabs
    // stay: a line of nothing but tabs is therefore not blank and gets checked as a row.
    const size_t b = s.find_first_not_of(" \r");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \r") - b + 1);
}

// Reads the table; malformed lines (fewer than four cells, an unknown kind, a row twice) go to
// `problems` with their line number.
inline std::vector<SurfaceEntry> ParseSurfaceTable(std::istream& in, std::vector<std::string>& problems) {
    std::vector<SurfaceEntry> rows;
    // The kind is not part of the key, so the same member listed with two different kinds counts
    // as a repeat.
    std::set<std::tuple<std::string, std::string, std::string>> seen;
    std::string line;
    // The counter advances in the loop header, so the lines skipped with continue are counted too.
    for (int number = 1; std::getline(in, line); ++number) {
        // Cuts at the first "#" wherever it stands, so no cell can contain that character.
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        if (Trim(line).empty()) continue;
        std::vector<std::string> cells = SplitTabs(line);
        const std::string at = "script_surface.tsv:" + std::to_string(number) + ": ";
        if (cells.size() < 4) {
            problems.push_back(at + "a row needs four tab-separated cells (place, class, member, kind): '" + line + "'");
            continue;
        }
        SurfaceEntry e{Trim(cells[0]), Trim(cells[1]), Trim(cells[2]), Trim(cells[3]), number};
        if (!SurfaceKinds().count(e.kind)) {
            problems.push_back(at + "unknown kind '" + e.kind + "' (function, static, get, getset, set, const, callback)");
            continue;
        }
        // The first row wins and later ones are reported. A row rejected above never gets here, so
        // a correct row for the same member further down is still accepted.
        if (!seen.insert({e.place, e.owner, e.member}).second) {
            problems.push_back(at + "the row " + e.place + " " + e.owner + " " + e.member + " is listed twice");
            continue;
        }
        rows.push_back(std::move(e));
    }
    return rows;
}

inline std::vector<SurfaceEntry> ReadSurfaceTable(const std::string& path, std::vector<std::string>& problems) {
    std::ifstream in(path);
    // Without this a missing file would read as an empty table, and each registered member would
    // be reported as unlisted.
    if (!in) throw std::runtime_error("cannot read " + path);
    return ParseSurfaceTable(in, problems);
}

inline std::string RowText(const std::string& place, const std::string& owner, const std::string& member,
                           const std::string& kind) {
    // Same column order as ParseSurfaceTable reads, so the row in an "extra" message can be pasted
    // into the table.
    return place + "\t" + owner + "\t" + member + "\t" + kind;
}

// Every difference between the table and the live registry, one line each, naming the place,
// class and member and what is wrong.
inline std::vector<std::string> CompareSurface(const std::vector<SurfaceEntry>& table,
                                               const std::vector<lua::SurfaceRow>& live) {
    using Key = std::tuple<std::string, std::string, std::string>;
    // Points into `table`, which must stay unchanged while the comparison runs. Should a key occur
    // twice, the later entry is the one compared.
    std::map<Key, const SurfaceEntry*> listed;
    std::set<std::pair<std::string, std::string>> listedOwners;
    for (const SurfaceEntry& e : table) {
        listed[{e.place, e.owner, e.member}] = &e;
        listedOwners.insert({e.place, e.owner});
    }
    std::vector<std::string> problems;
    std::set<Key> found;
    std::set<std::pair<std::string, std::string>> reportedOwners;
    for (const lua::SurfaceRow& r : live) {
        const Key key{r.place, r.owner, r.member};
        // Noted before the kind is looked at, so a listed member registered with an unusable kind
        // is reported once, not also as missing.
        found.insert(key);
        const std::string name = r.place + " " + r.owner + " " + r.member;
        if (r.kind == "unknown" || r.kind == "field") {
            problems.push_back("registered with no known kind: " + name + " (a hand-written function must state its kind at "
                               "registration; a plain field in a class table is not a member)");
            continue;
        }
        auto it = listed.find(key);
        if (it == listed.end()) {
            if (r.isClass && !listedOwners.count({r.place, r.owner})) {
                // The class is named once, and its members still get a line each: a class with
                // three unlisted members yields four lines.
                if (reportedOwners.insert({r.place, r.owner}).second)
                    problems.push_back("registered class without rows: " + r.place + " " + r.owner +
                                       " (add its rows to tests/scripting/script_surface.tsv)");
            }
            problems.push_back("extra: " + name + " is registered as " + r.kind + " but not listed; row: " +
                               RowText(r.place, r.owner, r.member, r.kind));
            continue;
        }
        if (it->second->kind != r.kind)
            problems.push_back("wrong kind: " + name + " is listed as " + it->second->kind + " (line " +
                               std::to_string(it->second->line) + ") but registered as " + r.kind);
    }
    // The opposite direction: entries the registry never produced. These lines follow those of the
    // first loop, in table order.
    for (const SurfaceEntry& e : table) {
        if (!found.count({e.place, e.owner, e.member}))
            problems.push_back("missing: " + e.place + " " + e.owner + " " + e.member + " (" + e.kind + ", line " +
                               std::to_string(e.line) + ") is listed but not registered");
    }
    return problems;
}

}  // namespace testsupport
