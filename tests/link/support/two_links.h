#pragma once

#include "link/connection_settings.h"
#include "link/drive_link.h"
#include "message_recorder.h"

#include <gtest/gtest.h>

// Two windows, each with its drive behind a port of its own: a VIC-32 А at address 3 behind
// "Port 1" and a SIO-16 А at address 7 behind "Port 2". Link is the schema's link as the test
// needs it (the link alone, or with the workspace and its live operations).
template <class Link> class TwoLinks : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        ASSERT_TRUE(a.setUp(SchemaType::Vic, 4, &error, {}, 0, {"--address", "3"}))
            << error.toStdString();
        ASSERT_TRUE(b.setUp(SchemaType::Sio, 2, &error, {}, 0, {"--address", "7"}))
            << error.toStdString();
        a.sim->usePort(1);
        b.sim->usePort(2);
        a.changeSettings([](ConnectionSettings& s) { s.slaveAddress = 3; });
        b.changeSettings([](ConnectionSettings& s) {
            s.port = 2;
            s.slaveAddress = 7;
        });
    }
    void TearDown() override {
        for (Link* w : {&a, &b}) {
            if (w->link)
                w->link->disconnectDrive();
        }
    }

    MessageRecorder messages;
    Link a;
    Link b;
};
