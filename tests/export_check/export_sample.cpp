// Writes the list files of a fixed list into a folder, with the cells they must hold, for the
// checks by other programs (check.sh): list.htm, list-xls.xls, list-xlsx.xlsx, list-rtf.rtf,
// list-doc.doc and cells.json; with --large also large-xls.xls and large-xlsx.xlsx (large.json),
// big enough for continued text records and a long sector table.
#include <vault/export/list_files.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

using ql::Bookmark;

namespace {

std::vector<Bookmark> sampleList() {
    return {
        {"https://caf\xC3\xA9.example/men\xC3\xBC?a=1&b=2", "Caf\xC3\xA9 & cr\xC3\xA8me <b>bold</b>", "J\xC3\xBCrgen",
         "p\xC3\xA4ss\"w'rd",
         "Stra\xC3\x9F"
         "e"},
        {"http://example.gr/", "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC",
         "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", "", "<Default>"},
        {"https://example.jp/", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E \xF0\x9F\x98\x80", "", "back\\slash {braces}",
         ""},
        {"ftp://files.example.net/a;b", "Tab\there", "user@example.net", "*|@&%", "Work"},
    };
}

// Texts that need the wide form and many sectors: 12,000 rows of five texts of about 120 characters.
std::vector<Bookmark> largeList() {
    std::vector<Bookmark> rows;
    const std::string greek = "\xCE\xB1\xCE\xB2\xCE\xB3\xCE\xB4 ";
    for (int i = 0; i < 12000; ++i) {
        std::string n = std::to_string(i), fill;
        for (int k = 0; k < 23; ++k) fill += greek;
        rows.push_back({"https://www.example.org/" + n + "/" + fill, "Description " + n + " " + fill, "user" + n + fill,
                        "pw" + n + fill, "Group " + std::to_string(i % 7)});
    }
    // One text longer than a record, in both forms.
    rows[5].description = std::string(20000, 'x') + "end";
    std::string wide;
    for (int k = 0; k < 5000; ++k) wide += "\xD0\xAF";
    rows[6].description = wide + "end";
    return rows;
}

void appendJsonString(std::string& out, const std::string& s) {
    out += '"';
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
}

void write(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + path);
}

void writeCells(const std::string& path, const std::vector<Bookmark>& rows) {
    std::string json = "[";
    for (std::size_t r = 0; r < rows.size(); ++r) {
        json += r ? ",\n[" : "\n[";
        auto cells = ql::listCells(rows[r]);
        for (std::size_t c = 0; c < cells.size(); ++c) {
            if (c) json += ", ";
            appendJsonString(json, *cells[c]);
        }
        json += "]";
    }
    json += "\n]\n";
    write(path, json);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: ql_export_sample FOLDER [--large]\n";
        return 2;
    }
    try {
        const std::string dir = std::string(argv[1]) + "/";
        const std::vector<Bookmark> rows = sampleList();
        write(dir + "list.htm", ql::htmlListFile(rows));
        write(dir + "list-xls.xls", ql::xlsListFile(rows));
        write(dir + "list-xlsx.xlsx", ql::xlsxListFile(rows));
        write(dir + "list-rtf.rtf", ql::rtfListFile(rows));
        write(dir + "list-doc.doc", ql::rtfListFile(rows));
        writeCells(dir + "cells.json", rows);
        if (argc > 2 && std::string(argv[2]) == "--large") {
            const std::vector<Bookmark> large = largeList();
            write(dir + "large-xls.xls", ql::xlsListFile(large));
            write(dir + "large-xlsx.xlsx", ql::xlsxListFile(large));
            writeCells(dir + "large.json", large);
        }
    } catch (const std::exception& e) {
        std::cerr << "ql_export_sample: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
