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

TEST(LinkDialogs, OpensOnTheGivenSettingsAndSaysHowItWasClosed) {
    ConnectionSettings given;
    given.port = 3;
    given.baudIndex = 5;
    given.protocolMode = 0;
    given.dataBits = 1;
    given.stopBits = 0;
    given.parity = 2;
    given.timeout = 700;
    given.slaveAddress = 12;
    given.refreshPeriod = 500;
    ConnectionDialog form(given, nullptr,
                          [](int port) { return QStringLiteral("/dev/pt%1").arg(port); });
    EXPECT_EQ(form.portBox()->currentText(), "Port 3");
    EXPECT_EQ(form.baudBox()->currentText(), "9600");
    EXPECT_EQ(form.modeBox()->currentText(), "RTU");
    // The line's framing in words; the settings keep the positions.
    EXPECT_EQ(form.dataBitsBox()->currentText(), "8 бит данных");
    EXPECT_EQ(form.stopBitsBox()->currentText(), "1 стоповый бит");
    EXPECT_EQ(form.parityBox()->currentText(), "Четная");
    EXPECT_EQ(form.slaveBox()->value(), 12);
    EXPECT_TRUE(form.fields() == given) << "every field shows the window's value";
    EXPECT_EQ(form.outcome(), ConnectionDialog::Cancelled);
    form.reject();
    EXPECT_EQ(form.outcome(), ConnectionDialog::Cancelled);

    ConnectionDialog defaults{ConnectionSettings()};
    EXPECT_EQ(defaults.baudBox()->currentText(), "19200");
    EXPECT_EQ(defaults.modeBox()->currentText(), "ASCII");
    defaults.okPressed();
    EXPECT_EQ(defaults.outcome(), ConnectionDialog::Stored);
    ConnectionDialog connecting{ConnectionSettings()};
    connecting.connectPressed();
    EXPECT_EQ(connecting.outcome(), ConnectionDialog::StoredAndConnect);
}

TEST(LinkDialogs, OutOfRangeFieldsAreClampedWithoutAMessage) {
    MessageRecorder messages;
    const struct {
        int slave, timeout, refresh;
        int slaveStored, timeoutStored, refreshStored;
    } cases[] = {
        {0, 20000, 5, 1, 10000, 20},
        {300, 5, 99999, 247, 300, 10000},
        {248, 299, 19, 247, 300, 20},
        {247, 10000, 10000, 247, 10000, 10000},
    };
    for (const auto& c : cases) {
        ConnectionDialog form{ConnectionSettings()};
        form.slaveBox()->setValue(c.slave);
        form.timeoutBox()->setValue(c.timeout);
        form.refreshBox()->setValue(c.refresh);
        const ConnectionSettings s = form.fields();
        EXPECT_EQ(s.slaveAddress, c.slaveStored) << c.slave;
        EXPECT_EQ(s.timeout, c.timeoutStored) << c.timeout;
        EXPECT_EQ(s.refreshPeriod, c.refreshStored) << c.refresh;
    }
    EXPECT_TRUE(messages.entries.isEmpty());
}

class DirectAddressTest : public ::testing::Test {
protected:
    void SetUp() override { ProcessFlags::setImmediateWrite(true); }
    void start() {
        QString error;
        ASSERT_TRUE(w.setUp(SchemaType::Vic, 4, &error)) << error.toStdString();
    }

    MessageRecorder messages;
    SchemaLink w;
};

TEST_F(DirectAddressTest, ChecksAddressAndValueThenWrites) {
    start();
    ASSERT_TRUE(w.connectAndWait());
    DirectAddressDialog form;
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
    DirectAddressDialog form;
    form.addressEdit()->setText("9000");
    form.valueEdit()->setText("1");
    {
        SchemaLink closing;
        QString error;
        ASSERT_TRUE(closing.setUp(SchemaType::Vic, 4, &error)) << error.toStdString();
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
