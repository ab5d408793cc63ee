#pragma once

// Controls with the value semantics the program's windows rely on: a text field
// holds text and repaints at once when written (the thread that writes it stays
// busy); a check box holds 0 or 1 and runs its change reaction whether the
// operator or code changed it; an option button holds true or false; a list holds
// its current text, which may be a prompt word that is not an item.
//
// Every control is named (QObject::objectName) as the window names it, control
// arrays as "Text4(3)", so operator scripts and tests can reach it by name.

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <functional>
#include <string>
#include <vector>

namespace korva::ui {

// What an operator script can read and set on any control.
class Field {
  public:
    virtual ~Field() = default;
    virtual std::string FieldValue() const = 0;
    // Sets the value as the operator would, running the control's reactions.
    virtual void SetFieldValue(const std::string& value) = 0;
};

std::string Name(const char* base, int index);  // "Text4(3)"

class TextField : public QLineEdit, public Field {
    Q_OBJECT
  public:
    explicit TextField(QWidget* parent, const char* name, const std::string& text = {});
    std::string Text() const { return text().toStdString(); }
    void SetText(const std::string& text);
    void SetLocked(bool locked);
    // A prompt word the field starts on ("File Name"): while the field holds
    // exactly it, it is drawn in the placeholder colour, so it does not read
    // as a value. The text itself is the field's value as before.
    void SetPrompt(const std::string& prompt);
    bool ShowsPrompt() const { return !prompt_.empty() && Text() == prompt_; }
    std::function<void()> onChange;  // the text changed, by operator or code
    std::string FieldValue() const override { return Text(); }
    void SetFieldValue(const std::string& value) override { SetText(value); }

  private:
    void showPrompt();
    std::string prompt_;
};

// A text box of several lines.
class TextBox : public QPlainTextEdit, public Field {
    Q_OBJECT
  public:
    explicit TextBox(QWidget* parent, const char* name, const std::string& text = {});
    std::string Text() const { return toPlainText().toStdString(); }
    void SetText(const std::string& text);
    void SetLocked(bool locked);
    std::string FieldValue() const override { return Text(); }
    void SetFieldValue(const std::string& value) override { SetText(value); }
};

class LabelField : public QLabel, public Field {
    Q_OBJECT
  public:
    explicit LabelField(QWidget* parent, const char* name, const std::string& caption = {});
    std::string Caption() const { return text().toStdString(); }
    void SetCaption(const std::string& caption);
    std::string FieldValue() const override { return Caption(); }
    void SetFieldValue(const std::string& value) override { SetCaption(value); }
};

class CheckField : public QCheckBox, public Field {
    Q_OBJECT
  public:
    explicit CheckField(QWidget* parent, const char* name, const std::string& caption = {});
    int Value() const { return isChecked() ? 1 : 0; }
    void SetValue(int value);
    std::function<void()> onChange;  // runs on every change of the value
    std::string FieldValue() const override { return std::to_string(Value()); }
    void SetFieldValue(const std::string& value) override;
};

class OptionField : public QRadioButton, public Field {
    Q_OBJECT
  public:
    explicit OptionField(QWidget* parent, const char* name, const std::string& caption = {});
    bool Value() const { return isChecked(); }
    void SetValue(bool value);
    std::string FieldValue() const override { return Value() ? "True" : "False"; }
    void SetFieldValue(const std::string& value) override;
};

// An editable drop-down list (or a fixed one, `Combo5`).
class ListField : public QComboBox, public Field {
    Q_OBJECT
  public:
    ListField(QWidget* parent, const char* name, const std::vector<std::string>& items,
              const std::string& text, bool editable = true);
    std::string Text() const { return currentText().toStdString(); }
    // Editable list: any text, item or not. Fixed list: selects the matching
    // item (nothing when there is none).
    void SetText(const std::string& text);
    int ListIndex() const { return currentIndex(); }
    void SetListIndex(int index);  // runs onClick, as choosing the item does
    int ListCount() const { return count(); }
    std::string List(int index) const { return itemText(index).toStdString(); }
    // Sets entry `index`, adding it when the list is that long.
    void SetList(int index, const std::string& text);
    void AddItem(const std::string& text) { addItem(QString::fromStdString(text)); }
    void Clear();
    // As TextField::SetPrompt, for an editable list.
    void SetPrompt(const std::string& prompt);
    bool ShowsPrompt() const { return !prompt_.empty() && Text() == prompt_; }
    std::function<void()> onClick;   // an item was chosen
    std::function<void()> onChange;  // the text was typed
    std::string FieldValue() const override { return Text(); }
    void SetFieldValue(const std::string& value) override;

  private:
    void showPrompt();
    bool quiet_ = false;
    std::string prompt_;
};

class SliderField : public QSlider, public Field {
    Q_OBJECT
  public:
    SliderField(QWidget* parent, const char* name, Qt::Orientation o, int min, int max, int value);
    int Value() const { return value(); }
    void SetValue(int v) { setValue(v); }
    std::function<void()> onChange;
    // The handle is taken hold of (by the pointer, or a script about to set
    // it), before it moves: a slider whose range follows other fields sets it here.
    std::function<void()> onMoveStart;
    std::string FieldValue() const override { return std::to_string(Value()); }
    void SetFieldValue(const std::string& value) override;
};

class ScrollField : public QScrollBar, public Field {
    Q_OBJECT
  public:
    ScrollField(QWidget* parent, const char* name, Qt::Orientation o, int min, int max, int value);
    int Value() const { return value(); }
    void SetValue(int v) { setValue(v); }
    std::function<void()> onChange;
    std::string FieldValue() const override { return std::to_string(Value()); }
    void SetFieldValue(const std::string& value) override;
};

class ProgressField : public QProgressBar, public Field {
    Q_OBJECT
  public:
    ProgressField(QWidget* parent, const char* name);
    int Value() const { return value(); }
    void SetValue(int v);
    int Max() const { return maximum(); }
    void SetMax(int m) { setMaximum(m); }
    std::string FieldValue() const override { return std::to_string(Value()); }
    void SetFieldValue(const std::string& value) override;
};

// The number mouse handlers receive for a button: 1 left, 2 right, 4 middle.
int MouseButtonNumber(Qt::MouseButton button);

// A command button. Handlers receive the mouse button: 1 left, 2 right.
class ButtonField : public QPushButton, public Field {
    Q_OBJECT
  public:
    ButtonField(QWidget* parent, const char* name, const std::string& caption,
                const std::string& tip = {});
    std::string Caption() const { return text().toStdString(); }
    std::function<void()> onClick;
    std::function<void(int button)> onMouseDown;
    std::function<void(int button)> onMouseUp;
    // As the operator's click, press and release would.
    void Click();
    void Press(int button);
    void Release(int button);
    std::string FieldValue() const override { return Caption(); }
    void SetFieldValue(const std::string& value) override {
        setText(QString::fromStdString(value));
    }

  protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
};

class Frame : public QGroupBox {
    Q_OBJECT
  public:
    Frame(QWidget* parent, const char* name, const std::string& caption);
};

}  // namespace korva::ui
