// The chooser of the Netscape bookmark file that an export goes into: one full path per row. The
// main window fills it and reads the choice.
#pragma once

#include <widgets/widgets.h>

namespace ql {

class TfrmExportNetscape : public ui::Form {
public:
    TfrmExportNetscape();
    ui::Label lblSelect{"lblSelect"};
    ui::ListView lbxBookmarkFiles{"lbxBookmarkFiles"};
    ui::Button btnOK{"btnOK"}, btnCancel{"btnCancel"};

    // Lists the files, the first selected; empty shows an empty list.
    void setFiles(const std::vector<std::string>& files);
    // The path selected, or "" when none is.
    [[nodiscard]] std::string selectedFile() const;
};

} // namespace ql
