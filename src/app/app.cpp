#include "app/app.h"

#include "sequence/form1.h"
#include "ui/form2.h"

namespace korva {

App::App(Dialogs& dialogs, Clock& clock, AppSettings settings, std::unique_ptr<Port> port)
    : dialogs_(dialogs), clock_(clock), settings_(std::move(settings)), port_(std::move(port)) {
    portTable_.setConfigured(settings_.ports);
    if (!port_) port_ = std::make_unique<SerialPort>(portTable_);
    link_ = std::make_unique<Link>(*port_, clock_);
    link_->setReplyTimeout(settings_.replyTimeout);
    // A link failure reaches the operator on the main window's status line.
    link_->setStatusSink([this](const std::string& text) { form2().Text1.SetText(text); });
}

App::~App() {
    form1_.reset();
    form2_.reset();
}

Form1& App::form1() {
    if (!form1_) form1_ = std::make_unique<Form1>(*this);
    return *form1_;
}

Form2& App::form2() {
    if (!form2_) form2_ = std::make_unique<Form2>(*this);
    return *form2_;
}

}  // namespace korva
