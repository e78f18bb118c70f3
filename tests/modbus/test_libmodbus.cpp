#include "support/pty_relay.h"
#include "support/result_recorder.h"

#include "modbus/modbus_master.h"

#include <QTest>
#include <gtest/gtest.h>
#include <modbus.h>

#include <atomic>
#include <mutex>
#include <poll.h>
#include <thread>

namespace {

constexpr int Slave = 17;
constexpr int RegisterBase = 8448;
constexpr int RegisterCount = 100;
constexpr int CoilBase = 16640;
constexpr int CoilCount = 64;

// libmodbus as an RTU slave on one side of a pseudo-terminal pair, in a thread of its own: an
// implementation of the protocol that owes nothing to ours.
class LibmodbusSlave {
public:
    bool start(const QString& device, QString* error) {
        m_ctx = modbus_new_rtu(device.toLocal8Bit().constData(), 19200, 'N', 8, 1);
        if (qEnvironmentVariableIsSet("LIBMODBUS_DEBUG") && m_ctx)
            modbus_set_debug(m_ctx, TRUE);
        if (!m_ctx || modbus_set_slave(m_ctx, Slave) != 0 || modbus_connect(m_ctx) != 0) {
            *error = QString::fromLocal8Bit(modbus_strerror(errno));
            return false;
        }
        m_map = modbus_mapping_new_start_address(CoilBase, CoilCount, 0, 0, RegisterBase,
                                                 RegisterCount, 0, 0);
        if (!m_map) {
            *error = QStringLiteral("no mapping");
            return false;
        }
        m_thread = std::thread([this] { serve(); });
        return true;
    }
    ~LibmodbusSlave() {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_map)
            modbus_mapping_free(m_map);
        if (m_ctx) {
            modbus_close(m_ctx);
            modbus_free(m_ctx);
        }
    }
    template <typename F> void withMap(F f) {
        std::lock_guard<std::mutex> lock(m_mutex);
        f(m_map);
    }

private:
    void serve() {
        uint8_t query[MODBUS_RTU_MAX_ADU_LENGTH];
        while (!m_stop) {
            pollfd p{modbus_get_socket(m_ctx), POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            const int n = modbus_receive(m_ctx, query);
            if (n > 0) {
                std::lock_guard<std::mutex> lock(m_mutex);
                modbus_reply(m_ctx, query, n, m_map);
            }
        }
    }

    modbus_t* m_ctx = nullptr;
    modbus_mapping_t* m_map = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
};

class MasterAgainstLibmodbus : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        ASSERT_TRUE(relay.start(&error)) << error.toStdString();
        ASSERT_TRUE(slave.start(relay.deviceA(), &error)) << error.toStdString();
        qputenv("TORVANE_PORT2", relay.deviceB().toLocal8Bit());
        master.setConnection(2);
        master.setBaudRate(7); // 19200
        master.setProtocolMode(0);
        master.setDataBits(1);
        master.setParity(0);
        master.setStopBits(0);
        master.setTimeout(1000);
        ASSERT_TRUE(master.openPort()) << master.openError();
    }
    void TearDown() override {
        master.closePort();
        qunsetenv("TORVANE_PORT2");
    }
    int send(int handle) {
        EXPECT_TRUE(master.sendOnce(handle));
        return recorder.waitForHandle(handle, 5000);
    }

    PtyRelay relay;
    LibmodbusSlave slave;
    ModbusMaster master;
    ResultRecorder recorder{&master};
};

} // namespace

TEST_F(MasterAgainstLibmodbus, ReadsAndWritesRegisters) {
    slave.withMap([](modbus_mapping_t* m) {
        for (int i = 0; i < RegisterCount; ++i)
            m->tab_registers[i] = uint16_t(0x1000 + i * 7);
    });
    ASSERT_TRUE(master.defineRegisterRead(1, Slave, RegisterBase + 3, 45, 0));
    ASSERT_EQ(send(1), 0);
    for (int i = 0; i < 45; ++i)
        EXPECT_EQ(quint16(master.registerBuffer(1, i)), 0x1000 + (i + 3) * 7) << i;

    ASSERT_TRUE(master.defineRegisterWrite(3, Slave, RegisterBase + 50, 50));
    master.setRegisterBuffer(3, 0, -12345);
    ASSERT_EQ(send(3), 0);
    ASSERT_TRUE(master.defineRegisterBlockWrite(3, Slave, RegisterBase + 60, 3, 50));
    master.setRegisterBuffer(3, 0, 1);
    master.setRegisterBuffer(3, 1, 0xABCD);
    master.setRegisterBuffer(3, 2, 3);
    ASSERT_EQ(send(3), 0);
    slave.withMap([](modbus_mapping_t* m) {
        EXPECT_EQ(m->tab_registers[50], uint16_t(-12345));
        EXPECT_EQ(m->tab_registers[60], 1);
        EXPECT_EQ(m->tab_registers[61], 0xABCD);
        EXPECT_EQ(m->tab_registers[62], 3);
    });
}

TEST_F(MasterAgainstLibmodbus, ReadsAndWritesCoils) {
    ASSERT_TRUE(master.defineBitWrite(31, Slave, CoilBase + 2, 50));
    master.setBitBuffer(31, 0, 1);
    ASSERT_EQ(send(31), 0);
    // Eleven coils cross a byte boundary of the packed data.
    const int pattern[] = {1, 1, 0, 1, 0, 0, 0, 1, 1, 0, 1};
    ASSERT_TRUE(master.defineBitBlockWrite(30, Slave, CoilBase + 20, 11, 50));
    for (int i = 0; i < 11; ++i)
        master.setBitBuffer(30, i, pattern[i]);
    ASSERT_EQ(send(30), 0);
    slave.withMap([&](modbus_mapping_t* m) {
        EXPECT_EQ(m->tab_bits[2], 1);
        for (int i = 0; i < 11; ++i)
            EXPECT_EQ(m->tab_bits[20 + i], pattern[i]) << i;
        m->tab_bits[40] = 1;
        m->tab_bits[49] = 1;
    });
    ASSERT_TRUE(master.defineBitRead(4, Slave, CoilBase + 18, 33, 0));
    ASSERT_EQ(send(4), 0);
    for (int i = 0; i < 33; ++i) {
        const int coil = 18 + i;
        int expected = 0;
        if (coil >= 20 && coil < 31)
            expected = pattern[coil - 20];
        if (coil == 40 || coil == 49)
            expected = 1;
        EXPECT_EQ(master.bitBuffer(4, i), expected) << coil;
    }
}

TEST_F(MasterAgainstLibmodbus, ExceptionAnswerAndTheLineAfterIt) {
    ASSERT_TRUE(master.defineRegisterRead(4, Slave, RegisterBase + RegisterCount - 1, 2, 0));
    EXPECT_EQ(send(4), 2);
    ASSERT_TRUE(master.defineBitRead(4, Slave, CoilBase + CoilCount, 1, 0));
    EXPECT_EQ(send(4), 2);
    ASSERT_TRUE(master.defineRegisterRead(4, Slave, RegisterBase, 2, 0));
    EXPECT_EQ(send(4), 0);
}

TEST_F(MasterAgainstLibmodbus, PollingKeepsTheLineBusyWithoutErrors) {
    ASSERT_TRUE(master.defineRegisterRead(1, Slave, RegisterBase, 45, 0));
    ASSERT_TRUE(master.defineRegisterWrite(3, Slave, RegisterBase + 99, 50));
    ASSERT_TRUE(master.startPolling(1));
    for (int i = 0; i < 5; ++i) {
        master.setRegisterBuffer(3, 0, i + 1);
        ASSERT_EQ(send(3), 0) << i;
    }
    master.stopPolling(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return master.pendingCount() == 0; }, 3000));
    for (const ResultRecorder::Result& r : recorder.results())
        EXPECT_EQ(r.error, 0) << r.handle;
    EXPECT_GE(recorder.countFor(1), 4);
    slave.withMap([](modbus_mapping_t* m) { EXPECT_EQ(m->tab_registers[99], 5); });
}
