// The link's dialogs: connection settings and the direct address write, driven against the
// simulated drive.
#include "app/connection_dialog.h"
#include "app/direct_address_dialog.h"
#include "core/process_flags.h"
#include "link/connection_settings.h"
#include "message_recorder.h"
#include "support/schema_link.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <gtest/gtest.h>

namespace {

TEST(LinkDialogs, ClampsSilentlyAndStoresOnlyOnConfirm) {
    ConnectionSettings::current() = ConnectionSettings();
    {
        TConnectionForm form(nullptr,
                             [](int port) { return QStringLiteral("/dev/pt%1").arg(port); });
        EXPECT_EQ(form.baudBox()->currentText(), "19200");
        EXPECT_EQ(form.modeBox()->currentText(), "ASCII");
        form.slaveBox()->setValue(300);
        form.timeoutBox()->setValue(5);
        form.refreshBox()->setValue(99999);
        form.reject();
        EXPECT_EQ(ConnectionSettings::current().slaveAddress, 1) << "Отмена stores nothing";
    }
    TConnectionForm form;
    form.slaveBox()->setValue(0);
    form.timeoutBox()->setValue(20000);
    form.refreshBox()->setValue(5);
    form.portBox()->setCurrentIndex(2);
    form.okPressed();
    EXPECT_EQ(form.outcome(), TConnectionForm::Stored);
    const ConnectionSettings& s = ConnectionSettings::current();
    EXPECT_EQ(s.slaveAddress, 1);
    EXPECT_EQ(s.timeout, 10000);
    EXPECT_EQ(s.refreshPeriod, 20);
    EXPECT_EQ(s.port, 3);

    TConnectionForm again;
    again.slaveBox()->setValue(248);
    again.connectPressed();
    EXPECT_EQ(again.outcome(), TConnectionForm::StoredAndConnect);
    EXPECT_EQ(ConnectionSettings::current().slaveAddress, 247);
    EXPECT_EQ(again.portBox()->currentIndex(), 2) << "the dialog opens on the record's values";
}

class DirectAddressTest : public ::testing::Test {
protected:
    void SetUp() override { ProcessFlags::setImmediateWrite(true); }
    void start() {
        QString error;
        ASSERT_TRUE(w.setUp(2, 4, &error)) << error.toStdString();
    }

    MessageRecorder messages;
    SchemaLink w;
};

TEST_F(DirectAddressTest, ChecksAddressAndValueThenWrites) {
    start();
    ASSERT_TRUE(w.connectAndWait());
    TDirectAddressForm form;
    form.setEngine(w.link->engine());
    form.addressEdit()->setText("16384");
    form.valueEdit()->setText("2");
    EXPECT_FALSE(form.applyPressed());
    form.addressEdit()->setText("30000");
    form.valueEdit()->setText("1");
    EXPECT_FALSE(form.applyPressed());
    EXPECT_EQ(messages.texts(), (QStringList{"Неверное значение", "Неверный адрес"}));

    messages.clear();
    const int addr = w.map.findRow("Fpwm")->addr;
    form.addressEdit()->setText(QString::number(addr));
    form.valueEdit()->setText("7");
    EXPECT_TRUE(form.applyPressed());
    EXPECT_TRUE(waitUntil([&] { return w.sim->get(QString::number(addr)) == 7; }, 3000));
    EXPECT_TRUE(messages.entries.isEmpty()) << messages.texts().join(" | ").toStdString();
}

TEST_F(DirectAddressTest, NeverWritesToAClosedOrOfflineWindow) {
    TDirectAddressForm form;
    form.addressEdit()->setText("9000");
    form.valueEdit()->setText("1");
    {
        SchemaLink closing;
        QString error;
        ASSERT_TRUE(closing.setUp(2, 4, &error)) << error.toStdString();
        form.setEngine(closing.link->engine());
        EXPECT_FALSE(form.applyPressed()) << "not connected";
    }
    // The window has closed with its engine.
    EXPECT_EQ(form.engine(), nullptr);
    EXPECT_FALSE(form.applyPressed());
    EXPECT_EQ(messages.texts().size(), 2);
    for (const QString& text : messages.texts())
        EXPECT_EQ(text, "Нет связи с ПЧ: значение не установлено.");
}

} // namespace
