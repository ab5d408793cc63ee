/*
 * Wraps the toolkit's input widgets as fields that take plain strings and numbers and report
 * through optional callbacks. Most callbacks hang on the widget's own signal, so a value set by
 * the program reaches the same handler as one the operator enters, and does so before the setter
 * repaints. Constructors put in the starting value before connecting, so building a field calls no
 * handler. The SetFieldValue methods convert a text to the field's kind of value and pass it to
 * the ordinary setter.
 */
#include "ui/widgets/fields.h"

#include <QApplication>
#include <QMouseEvent>

#include "core/vb.h"

namespace korva::ui {

namespace {
QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// Written fields show their new value at once, even while the writer keeps
// the user-interface thread busy.
void repaintNow(QWidget* w) {
    if (w->isVisible()) w->repaint();
}

int toInt(const std::string& value) {
    // The limits keep the number within int before the cast; they are symmetric, so −2147483648
    // lies outside them.
    return static_cast<int>(core::WholeWithin(core::Val(value), -2147483647, 2147483647));
}

// A locked field is greyed like the window behind it, so display fields look
// different from the ones the operator types into.
void showLocked(QWidget* w, bool locked) {
    // Changes one role in a copy of the widget's current palette. showAsPrompt does the same with
    // another role, so locking and prompt colouring do not undo each other.
    QPalette p = w->palette();
    p.setColor(QPalette::Base, locked ? w->palette().color(QPalette::Window) : Qt::white);
    w->setPalette(p);
}

// A prompt in the placeholder colour, a value in the text colour.
void showAsPrompt(QWidget* w, bool prompt) {
    QPalette p = w->palette();
    // The colours come from the application's palette, because the widget's own text colour may
    // already be the prompt colour and could not lead back to the normal one.
    const QPalette normal = QApplication::palette(w);
    p.setColor(QPalette::Text,
               prompt ? normal.color(QPalette::PlaceholderText) : normal.color(QPalette::Text));
    w->setPalette(p);
}
}  // namespace

// Name("lamp", 3) gives "lamp(3)".
std::string Name(const char* base, int index) {
    return std::string(base) + "(" + std::to_string(index) + ")";
}

TextField::TextField(QWidget* parent, const char* name, const std::string& text)
    : QLineEdit(parent) {
    setObjectName(name);
    setText(q(text));
    setCursorPosition(0);
    // The signal comes from typing and from SetText alike, but not when the new text equals the
    // old.
    connect(this, &QLineEdit::textChanged, this, [this] {
        showPrompt();
        if (onChange) onChange();
    });
}

void TextField::SetPrompt(const std::string& prompt) {
    prompt_ = prompt;
    showPrompt();
}

void TextField::showPrompt() {
    if (!prompt_.empty()) showAsPrompt(this, ShowsPrompt());
}

void TextField::SetText(const std::string& text) {
    setText(q(text));
    // Setting the text leaves the cursor at its end; moving it back shows a long value from its
    // beginning. onChange has already run by then.
    setCursorPosition(0);
    repaintNow(this);
}

void TextField::SetLocked(bool locked) {
    // Read-only stops typing, not SetText, so the program can still update a locked field.
    setReadOnly(locked);
    showLocked(this, locked);
}

TextBox::TextBox(QWidget* parent, const char* name, const std::string& text)
    : QPlainTextEdit(parent) {
    setObjectName(name);
    setPlainText(q(text));
}

void TextBox::SetLocked(bool locked) {
    setReadOnly(locked);
    showLocked(this, locked);
}

void TextBox::SetText(const std::string& text) {
    setPlainText(q(text));
    repaintNow(this);
}

LabelField::LabelField(QWidget* parent, const char* name, const std::string& caption)
    : QLabel(parent) {
    setObjectName(name);
    setText(q(caption));
}

void LabelField::SetCaption(const std::string& caption) {
    setText(q(caption));
    repaintNow(this);
}

CheckField::CheckField(QWidget* parent, const char* name, const std::string& caption)
    : QCheckBox(parent) {
    setObjectName(name);
    setText(q(caption));
    // Fires only when the state flips: SetValue(1) on a checked box calls no handler.
    connect(this, &QCheckBox::toggled, this, [this] {
        if (onChange) onChange();
    });
}

void CheckField::SetValue(int value) {
    // Any non-zero number checks the box, so 2 and −1 count as checked as well as 1.
    setChecked(value != 0);
    repaintNow(this);
}

void CheckField::SetFieldValue(const std::string& value) {
    SetValue(toInt(value));
}

OptionField::OptionField(QWidget* parent, const char* name, const std::string& caption)
    : QRadioButton(parent) {
    setObjectName(name);
    setText(q(caption));
    // Each option is a lamp of its own, not one of a group.
    setAutoExclusive(false);
}

void OptionField::SetValue(bool value) {
    setChecked(value);
    repaintNow(this);
}

void OptionField::SetFieldValue(const std::string& value) {
    // Only these four spellings light the lamp; "TRUE" or "2" switches it off.
    SetValue(value == "True" || value == "true" || value == "1" || value == "-1");
}

ListField::ListField(QWidget* parent, const char* name, const std::vector<std::string>& items,
                     const std::string& text, bool editable)
    : QComboBox(parent) {
    setObjectName(name);
    setEditable(editable);
    // Without this, pressing Enter on a typed text would add it to the list.
    setInsertPolicy(QComboBox::NoInsert);
    for (const auto& item : items) addItem(q(item));
    quiet_ = true;
    if (editable) {
        // Adding the first item selects it, so the selection is removed before the starting text
        // goes in.
        setCurrentIndex(-1);
        setEditText(q(text));
    } else {
        // A text not in the list gives −1, which leaves nothing selected.
        setCurrentIndex(findText(q(text)));
    }
    quiet_ = false;
    // This signal comes only from the operator's choice, including choosing the same entry again.
    // Setters that should count as a click call onClick themselves.
    connect(this, QOverload<int>::of(&QComboBox::activated), this, [this] {
        if (onClick) onClick();
    });
    if (editable) {
        connect(this, &QComboBox::editTextChanged, this, [this] {
            showPrompt();
            if (!quiet_ && onChange) onChange();
        });
    }
}

void ListField::SetPrompt(const std::string& prompt) {
    prompt_ = prompt;
    showPrompt();
}

void ListField::showPrompt() {
    if (!prompt_.empty() && lineEdit()) showAsPrompt(lineEdit(), ShowsPrompt());
}

// An editable list takes any text and reports it through onChange. A fixed list can only select an
// entry: onClick runs when the selection moves to another entry, not when it stays or when the
// text is not found, which clears the selection.
void ListField::SetText(const std::string& text) {
    if (isEditable()) {
        setEditText(q(text));
    } else {
        const int i = findText(q(text));
        if (i != currentIndex()) {
            setCurrentIndex(i);
            if (i >= 0 && onClick) onClick();
        }
    }
    repaintNow(this);
}

void ListField::SetListIndex(int index) {
    setCurrentIndex(index);
    repaintNow(this);
    // Runs even when the index was already current, unlike SetText on a fixed list.
    if (onClick) onClick();
}

void ListField::SetList(int index, const std::string& text) {
    // An index at or past the end appends, whatever the gap: with 3 items, index 7 adds the
    // fourth.
    if (index < count())
        setItemText(index, q(text));
    else
        addItem(q(text));
}

void ListField::Clear() {
    // Clearing the list also wipes the edit text, so it is saved and put back. quiet_ holds back
    // onChange meanwhile, as the text ends up as it was; a fixed list just loses its selection.
    const QString kept = currentText();
    quiet_ = true;
    clear();
    if (isEditable()) setEditText(kept);
    quiet_ = false;
}

void ListField::SetFieldValue(const std::string& value) {
    // A listed value counts as a click on its entry. Any other goes to SetText, which shows it in
    // an editable list and deselects in a fixed one.
    const int i = findText(q(value));
    if (i >= 0)
        SetListIndex(i);
    else
        SetText(value);
}

SliderField::SliderField(QWidget* parent, const char* name, Qt::Orientation o, int min, int max,
                         int value)
    : QSlider(o, parent) {
    setObjectName(name);
    // The range must come before the value, which the slider cuts to its current range: under the
    // default 0 to 99, a start of 150 would become 99.
    setRange(min, max);
    setValue(value);
    connect(this, &QSlider::valueChanged, this, [this] {
        if (onChange) onChange();
    });
    // Comes when the handle is grabbed, so a handler can note the state before the drag; changes
    // made by the program do not cause it.
    connect(this, &QSlider::sliderPressed, this, [this] {
        if (onMoveStart) onMoveStart();
    });
}

void SliderField::SetFieldValue(const std::string& value) {
    SetValue(toInt(value));
}

ScrollField::ScrollField(QWidget* parent, const char* name, Qt::Orientation o, int min, int max,
                         int value)
    : QScrollBar(o, parent) {
    setObjectName(name);
    setRange(min, max);
    setValue(value);
    connect(this, &QScrollBar::valueChanged, this, [this] {
        if (onChange) onChange();
    });
}

void ScrollField::SetFieldValue(const std::string& value) {
    SetValue(toInt(value));
}

ProgressField::ProgressField(QWidget* parent, const char* name) : QProgressBar(parent) {
    setObjectName(name);
    setRange(0, 100);
    setValue(0);
    setTextVisible(false);
}

void ProgressField::SetValue(int v) {
    // The progress bar ignores a value outside its range and would keep showing the old one, so
    // 130 is cut to 100 and −5 to 0.
    setValue(v < minimum() ? minimum() : v > maximum() ? maximum() : v);
    repaintNow(this);
}

void ProgressField::SetFieldValue(const std::string& value) {
    SetValue(toInt(value));
}

ButtonField::ButtonField(QWidget* parent, const char* name, const std::string& caption,
                         const std::string& tip)
    : QPushButton(parent) {
    setObjectName(name);
    setText(q(caption));
    if (!tip.empty()) setToolTip(q(tip));
    connect(this, &QPushButton::clicked, this, [this] {
        if (onClick) onClick();
    });
}

void ButtonField::Click() {
    // Calls the handler directly, without the toolkit's clicked signal or a pressed look. The
    // enabled test is needed because a disabled button gets no real clicks either.
    if (isEnabled() && onClick) onClick();
}

// Takes the same numbers MouseButtonNumber gives, so handlers cannot tell a simulated press from a
// real one by its button.
void ButtonField::Press(int button) {
    if (isEnabled() && onMouseDown) onMouseDown(button);
}

void ButtonField::Release(int button) {
    if (isEnabled() && onMouseUp) onMouseUp(button);
}

// 1, 2 and 4 are separate bits; a button other than right or middle counts as 1.
int MouseButtonNumber(Qt::MouseButton b) {
    return b == Qt::RightButton ? 2 : b == Qt::MiddleButton ? 4 : 1;
}

void ButtonField::mousePressEvent(QMouseEvent* e) {
    QPushButton::mousePressEvent(e);
    if (onMouseDown) onMouseDown(MouseButtonNumber(e->button()));
}

void ButtonField::mouseReleaseEvent(QMouseEvent* e) {
    // The base class emits clicked from here, so for a left click onClick runs before onMouseUp.
    // Swapping the two lines would reverse that order.
    QPushButton::mouseReleaseEvent(e);
    if (onMouseUp) onMouseUp(MouseButtonNumber(e->button()));
}

Frame::Frame(QWidget* parent, const char* name, const std::string& caption) : QGroupBox(parent) {
    setObjectName(name);
    setTitle(q(caption));
}

}  // namespace korva::ui
