/*
 * Gives each test the client's title and cleared session globals, and undoes both afterwards, so
 * that profiles and formats set by one test do not carry over into the next.
 */
#include "ClientTest.h"

#include "SVFormats.h"
#include "SVTKWProfiles.h"

#include <QGuiApplication>

void ClientTest::SetUp()
{
    StavlinTest::SetUp();
    savedTitle_ = QGuiApplication::applicationDisplayName();
    QGuiApplication::setApplicationDisplayName(title_);
    ResetSession();
}

void ClientTest::TearDown()
{
    ResetSession();
    QGuiApplication::setApplicationDisplayName(savedTitle_);
    StavlinTest::TearDown();
}

void ClientTest::ResetSession()
{
    CurrentProfile = {};
    CommandLineProfile = {};
    PortalProfile = {};
    Profiles = {};
    ClientConfig = {};
    SetFormatSettings({});
}
