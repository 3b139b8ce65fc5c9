// The one place that knows every kind of control: a new kind is a file of its own and a line here.
#include "win32_panel.h"

namespace ql::ui {

// These are declared here and defined with their kinds, so a definition whose parameter types
// differ shows up only as a link error.
std::unique_ptr<View> makeButtonView(UiContext&, Button&, FormView&, PanelView&);
std::unique_ptr<View> makeCheckBoxView(UiContext&, CheckBox&, FormView&, PanelView&);
std::unique_ptr<View> makeComboBoxView(UiContext&, ComboBox&, FormView&, PanelView&);
std::unique_ptr<View> makeEditView(UiContext&, Edit&, FormView&, PanelView&);
std::unique_ptr<View> makeHotKeyEditView(UiContext&, HotKeyEdit&, FormView&, PanelView&);
std::unique_ptr<View> makeLabelView(UiContext&, Label&, FormView&, PanelView&);
std::unique_ptr<View> makeListViewView(UiContext&, ListView&, FormView&, PanelView&);
std::unique_ptr<View> makePictureView(UiContext&, Picture&, FormView&, PanelView&);
std::unique_ptr<View> makePageControlView(UiContext&, PageControl&, FormView&, PanelView&);

// The caller owns the view that comes back, while the model keeps only a plain pointer to it,
// which the view's destructor takes back. The downcasts are unchecked: kind() must name the
// model's real class.
std::unique_ptr<View> makeView(UiContext& ui, Control& model, FormView& form, PanelView& parent) {
    std::unique_ptr<View> view;
    // There is no default case, so a kind without a line here leaves view null and ends in the
    // exception below.
    switch (model.kind()) {
    case ControlKind::Button: view = makeButtonView(ui, static_cast<Button&>(model), form, parent); break;
    case ControlKind::CheckBox: view = makeCheckBoxView(ui, static_cast<CheckBox&>(model), form, parent); break;
    case ControlKind::ComboBox: view = makeComboBoxView(ui, static_cast<ComboBox&>(model), form, parent); break;
    case ControlKind::Edit: view = makeEditView(ui, static_cast<Edit&>(model), form, parent); break;
    case ControlKind::HotKeyEdit: view = makeHotKeyEditView(ui, static_cast<HotKeyEdit&>(model), form, parent); break;
    case ControlKind::Label: view = makeLabelView(ui, static_cast<Label&>(model), form, parent); break;
    case ControlKind::ListView: view = makeListViewView(ui, static_cast<ListView&>(model), form, parent); break;
    case ControlKind::Picture: view = makePictureView(ui, static_cast<Picture&>(model), form, parent); break;
    case ControlKind::PageControl:
        view = makePageControlView(ui, static_cast<PageControl&>(model), form, parent);
        break;
    // A form inside another is drawn as a panel.
    case ControlKind::Panel:
    // The nested form's view gets the outer form as its form, like any other control in it.
    case ControlKind::Form: view = std::make_unique<PanelView>(ui, static_cast<Panel&>(model), form, parent); break;
    }
    // Also catches a maker that returned null, before the pointer reaches the model.
    if (!view) throw std::logic_error("no view for the control " + model.name());
    // Attached last, so that an exception while the view is being made leaves this step undone and
    // the model without a dangling pointer from here.
    model.attach(view.get());
    return view;
}

} // namespace ql::ui
