// Writes the vault's bookmark file for any browser, as the export does, for the browsers to import:
//   ql_bookmark_file_tool OUT.html < bookmarks
// Each line of standard input is one bookmark: address, description, user name, password and group,
// separated by tabs.
#include <vault/export/netscape_writer.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ql_bookmark_file_tool OUT.html < bookmarks (tab-separated lines)\n");
        return 2;
    }
    std::vector<ql::Bookmark> bookmarks;
    for (std::string line; std::getline(std::cin, line);) {
        std::vector<std::string> fields;
        std::istringstream in(line);
        for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
        fields.resize(5);
        bookmarks.push_back({fields[0], fields[1], fields[2], fields[3], fields[4]});
    }
    std::ofstream out(argv[1], std::ios::binary);
    out << ql::netscapeBookmarkFile(bookmarks);
    out.close();
    if (!out) {
        std::fprintf(stderr, "ql_bookmark_file_tool: %s could not be written\n", argv[1]);
        return 1;
    }
    return 0;
}
