// The link's dialogs: connection settings and the direct address write, driven against the
// simulated drive.
#include "core/process_flags.h"
#include "gui/windows/connection_dialog.h"
#include "gui/windows/direct_address_dialog.h"
#include "link/connection_settings.h"
#include "message_recorder.h"
#include "support/schema_link.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QStyleOptionComboBox>
#include <gtest/gtest.h>

namespace {

TEST(LinkDialogs, OpensOnTheGivenSettingsAndSaysHowItWasClosed) {
    // Combo box fields are stored as positions: rate 5 is 9600, data bits 1 is 8 bits, stop bits 0
    // is one bit and parity 2 is even. The checks below compare the words shown for them.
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
    // The last argument gives the dialog the device name for a port number, so the test does not
    // depend on the ports of the machine.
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
    // The outcome starts as Cancelled and only okPressed or connectPressed changes it, so a dialog
    // closed by reject() needs no handling of its own.
    EXPECT_EQ(form.outcome(), ConnectionDialog::Cancelled);
    form.reject();
    EXPECT_EQ(form.outcome(), ConnectionDialog::Cancelled);

    // Default settings open at 19200 in ASCII. The two dialogs from here on are never shown; their
    // buttons' handlers are called directly.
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
    // The first three numbers are what is entered, the last three what fields() must give back.
    // The limits are 1–247 for the address, 300–10000 for the time-out and 20–10000 for the
    // refresh period. A time-out of 299, for example, becomes 300, and the last row shows that the
    // limits themselves pass unchanged.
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
    // Clamping is silent: a message box would have left an entry in the recorder.
    EXPECT_TRUE(messages.entries.isEmpty());
}

// The line decides which fields are shown; a TCP line's host, port and framing come back
// unchanged, and switching the line keeps what the other kind's fields hold.
TEST(LinkDialogs, TheLineShowsItsOwnFieldsAndKeepsTheOthers) {
    ConnectionSettings given;
    given.line = ConnectionSettings::Tcp;
    given.tcpHost = "gw-7.plant.local";
    given.tcpPort = 1502;
    given.tcpFraming = ConnectionSettings::RtuOverTcp;
    // Serial fields are set as well although the line is TCP, so that the hidden ones hold
    // something that could be lost.
    given.port = 4;
    given.protocolMode = 0;
    given.timeout = 2500;
    given.slaveAddress = 17;
    ConnectionDialog form(given);
    form.show();
    EXPECT_EQ(form.lineBox()->currentText(), "TCP");
    EXPECT_EQ(form.hostEdit()->text(), "gw-7.plant.local");
    EXPECT_EQ(form.tcpPortBox()->value(), 1502);
    EXPECT_EQ(form.tcpFramingBox()->currentText(), "RTU поверх TCP");
    // Compares all the settings at once, the serial ones behind hidden fields included.
    EXPECT_TRUE(form.fields() == given);

    QWidget* const tcpFields[] = {form.hostEdit(), form.tcpPortBox(), form.tcpFramingBox()};
    QWidget* const serialFields[] = {form.portBox(),     form.baudBox(),     form.modeBox(),
                                     form.dataBitsBox(), form.stopBitsBox(), form.parityBox()};
    QWidget* const commonFields[] = {form.timeoutBox(), form.slaveBox(), form.refreshBox()};
    auto* layout = form.findChild<QFormLayout*>();
    ASSERT_NE(layout, nullptr);
    const auto shown = [&](QWidget* field) {
        // The field and its label (some fields sit in a row with a unit or a device name): a
        // row hidden by half would read wrong.
        QWidget* label = layout->labelForField(field);
        if (!label)
            label = layout->labelForField(field->parentWidget());
        // isVisibleTo asks whether the field would show when the form does, so the answer depends
        // on the rows being hidden and not on the window itself.
        return field->isVisibleTo(&form) && label && label->isVisibleTo(&form);
    };
    // The form opens on TCP, so this goes to serial, to TCP and back, and each set of fields is
    // both hidden and shown again. The numbers of the line kinds serve as positions in the list.
    for (int line : {int(ConnectionSettings::SerialPort), int(ConnectionSettings::Tcp),
                     int(ConnectionSettings::SerialPort)}) {
        form.lineBox()->setCurrentIndex(line);
        const bool tcp = line == ConnectionSettings::Tcp;
        for (QWidget* field : tcpFields)
            EXPECT_EQ(shown(field), tcp) << line << field->metaObject()->className();
        for (QWidget* field : serialFields)
            EXPECT_EQ(shown(field), !tcp) << line << field->metaObject()->className();
        for (QWidget* field : commonFields)
            EXPECT_TRUE(shown(field)) << line;
    }
    // Read while the serial fields are showing, so the TCP host and port have to come from fields
    // that are hidden.
    const ConnectionSettings serial = form.fields();
    EXPECT_EQ(serial.line, ConnectionSettings::SerialPort);
    EXPECT_EQ(serial.port, 4);
    EXPECT_EQ(serial.tcpHost, "gw-7.plant.local") << "the hidden TCP fields were lost";
    EXPECT_EQ(serial.tcpPort, 1502);
    EXPECT_EQ(serial.timeout, 2500);
    EXPECT_EQ(serial.slaveAddress, 17);

    ConnectionDialog defaults{ConnectionSettings()};
    EXPECT_EQ(defaults.lineBox()->currentText(), "Последовательный порт");
    EXPECT_EQ(defaults.tcpPortBox()->value(), 502);
    EXPECT_EQ(defaults.tcpFramingBox()->currentText(), "Modbus TCP");
    // The port box clamps to 1–65535, the range a TCP port can have: 0 becomes 1 and 70000 becomes
    // 65535.
    defaults.tcpPortBox()->setValue(0);
    EXPECT_EQ(defaults.tcpPortBox()->value(), 1);
    defaults.tcpPortBox()->setValue(70000);
    EXPECT_EQ(defaults.tcpPortBox()->value(), 65535);
}

// A TCP line needs a host it can connect to: Ok and "Соединиться с ПЧ" say what is wrong and
// leave the dialog open; a serial line does not care what the hidden host field holds.
TEST(LinkDialogs, ATcpLineWithoutAUsableHostKeepsTheDialogOpen) {
    MessageRecorder messages;
    const struct {
        const char* host;
        const char* message; // nullptr: the dialog closes
    } cases[] = {
        {"", "Укажите адрес (хост) ПЧ или шлюза для линии TCP."},
        {"   ", "Укажите адрес (хост) ПЧ или шлюза для линии TCP."},
        {"gate way", "Неверный адрес (хост): \"gate way\"."},
        {"10.0.0.5", nullptr},
        {" drive.invalid ", nullptr},
        {"fe80::1", nullptr},
    };
    for (const auto& c : cases) {
        // Both buttons have to make the same check of the host, so each host is tried with each of
        // them on a new dialog.
        for (bool connecting : {false, true}) {
            SCOPED_TRACE(std::string(c.host) + (connecting ? " connect" : " ok"));
            messages.clear();
            ConnectionSettings tcp;
            tcp.line = ConnectionSettings::Tcp;
            ConnectionDialog form(tcp);
            form.show();
            form.hostEdit()->setText(QString::fromUtf8(c.host));
            connecting ? form.connectPressed() : form.okPressed();
            if (c.message) {
                EXPECT_TRUE(form.isVisible());
                // A refused press leaves the outcome as Cancelled. Closing the dialog afterwards
                // must not look as if the settings had been stored.
                EXPECT_EQ(form.outcome(), ConnectionDialog::Cancelled);
                // Exactly one message is expected, with the unusable host quoted in it where there
                // is one.
                EXPECT_EQ(messages.texts(), QStringList{QString::fromUtf8(c.message)});
            } else {
                EXPECT_FALSE(form.isVisible());
                EXPECT_EQ(form.outcome(), connecting ? ConnectionDialog::StoredAndConnect
                                                     : ConnectionDialog::Stored);
                // Spaces around the host are cut off, so " drive.invalid " is stored as
                // "drive.invalid", while a space inside is refused. Names under .invalid never
                // resolve, so accepting this one shows that only the form of the host is checked.
                // An IPv6 address is entered here without brackets.
                EXPECT_EQ(form.fields().tcpHost, QString::fromUtf8(c.host).trimmed());
                EXPECT_TRUE(messages.entries.isEmpty());
            }
        }
    }
    ConnectionDialog serial{ConnectionSettings()};
    serial.show();
    serial.okPressed();
    EXPECT_EQ(serial.outcome(), ConnectionDialog::Stored);
    EXPECT_TRUE(messages.entries.isEmpty());
}

// On a 1024x768 screen the dialog fits, and every caption and every choice of its lists is
// shown whole, whichever line is chosen.
TEST(LinkDialogs, EveryTextIsWholeOnASmallScreen) {
    const QSize screen(1024, 768);
    ConnectionDialog form(ConnectionSettings(), nullptr,
                          [](int port) { return QStringLiteral("/dev/ttyUSB%1").arg(port); });
    for (int line : {int(ConnectionSettings::SerialPort), int(ConnectionSettings::Tcp)}) {
        SCOPED_TRACE(line);
        form.lineBox()->setCurrentIndex(line);
        form.show();
        form.adjustSize();
        QApplication::processEvents();
        EXPECT_LE(form.width(), screen.width());
        EXPECT_LE(form.height(), screen.height());
        for (const QLabel* label : form.findChildren<QLabel*>()) {
            if (!label->isVisibleTo(&form))
                continue;
            // A blank before a caption puts it out of line with the others.
            EXPECT_EQ(label->text(), label->text().trimmed()) << label->text().toStdString();
            EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()),
                      label->contentsRect().width())
                << label->text().toStdString();
        }
        for (QComboBox* box : form.findChildren<QComboBox*>()) {
            if (!box->isVisibleTo(&form))
                continue;
            QStyleOptionComboBox option;
            option.initFrom(box);
            option.editable = false;
            const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                             QStyle::SC_ComboBoxEditField, box);
            for (int i = 0; i < box->count(); ++i)
                EXPECT_LE(box->fontMetrics().horizontalAdvance(box->itemText(i)), field.width())
                    << box->itemText(i).toStdString();
        }
        const QLineEdit* host = form.hostEdit();
        if (host->isVisibleTo(&form)) {
            EXPECT_LE(host->fontMetrics().horizontalAdvance(host->placeholderText()),
                      host->contentsRect().width() - 8);
        }
        form.hide();
    }
}

// Base of the tests that write to one address. The simulated link is not running until a test
// calls start(), so a test can also do without it.
class DirectAddressTest : public ::testing::Test {
protected:
    // This flag belongs to the process and not to a dialog; it is set before the test body runs,
    // and so before start() sets up the link.
    void SetUp() override { ProcessFlags::setImmediateWrite(true); }
    void start() {
        QString error;
        // ASSERT works only in a function returning void, and it leaves start() alone, not the
        // test that called it.
        ASSERT_TRUE(w.setUp(SchemaType::Vic, 4, &error)) << error.toStdString();
    }

    // Declared before the link, so it is there first and is destroyed last, and messages raised
    // while the link goes down still find it.
    MessageRecorder messages;
    SchemaLink w;
};

TEST_F(DirectAddressTest, ChecksAddressAndValueThenWrites) {
    start();
    ASSERT_TRUE(w.connectAndWait());
    DirectAddressDialog form;
    form.setEngine(w.link->engine());
    // One entry wrong at a time: 16384 is accepted as an address but not with the value 2, while
    // 30000 is refused as an address. Each press adds one message, so their order shows which
    // check spoke.
    form.addressEdit()->setText("16384");
    form.valueEdit()->setText("2");
    EXPECT_FALSE(form.applyPressed());
    form.addressEdit()->setText("30000");
    form.valueEdit()->setText("1");
    EXPECT_FALSE(form.applyPressed());
    EXPECT_EQ(messages.texts(), (QStringList{"Неверное значение", "Неверный адрес"}));

    messages.clear();
    // The address is looked up in the parameter map by name, so the test writes to one this drive
    // type really has.
    const int addr = w.map.findRow("Fpwm")->addr;
    form.addressEdit()->setText(QString::number(addr));
    form.valueEdit()->setText("7");
    EXPECT_TRUE(form.applyPressed());
    // applyPressed may return before the drive has the value, so the simulator's own register is
    // polled for up to 3 s. This shows that the write reached the drive and not only the link.
    EXPECT_TRUE(waitUntil([&] { return w.sim->get(QString::number(addr)) == 7; }, 3000));
    EXPECT_TRUE(messages.entries.isEmpty()) << messages.texts().join(" | ").toStdString();
}

TEST_F(DirectAddressTest, NeverWritesToAClosedOrOfflineWindow) {
    DirectAddressDialog form;
    form.addressEdit()->setText("9000");
    form.valueEdit()->setText("1");
    {
        // Set up but never connected: the dialog has an engine here, yet must refuse to write. The
        // block's end then destroys the link, and the engine with it.
        SchemaLink closing;
        QString error;
        ASSERT_TRUE(closing.setUp(SchemaType::Vic, 4, &error)) << error.toStdString();
        form.setEngine(closing.link->engine());
        EXPECT_FALSE(form.applyPressed()) << "not connected";
    }
    // The window has closed with its engine.
    EXPECT_EQ(form.engine(), nullptr);
    EXPECT_FALSE(form.applyPressed());
    // One message for the link that was offline and one for the engine that is gone, both with the
    // same text.
    EXPECT_EQ(messages.texts().size(), 2);
    for (const QString& text : messages.texts())
        EXPECT_EQ(text, "Нет связи с ПЧ: значение не установлено.");
}

} // namespace
