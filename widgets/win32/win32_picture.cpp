// A picture: one of the program's icons.
#include "win32_view.h"

namespace ql::ui {
namespace {

class PictureView final : public View {
public:
    PictureView(UiContext& ui, Picture& model, FormView& form, PanelView& parent) : View(ui, model, &form, &parent) {
        // The control loads the icon named "#n" from the program's resources.
        createControl("STATIC", SS_ICON, 0, "#" + std::to_string(model.iconResource), false);
    }
};

} // namespace

std::unique_ptr<View> makePictureView(UiContext& ui, Picture& model, FormView& form, PanelView& parent) {
    return std::make_unique<PictureView>(ui, model, form, parent);
}

} // namespace ql::ui
