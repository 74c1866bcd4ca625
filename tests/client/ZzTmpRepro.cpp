/*
 * Opens the check-in form on a local fake server, types a document type into its combo box,
 * presses Return and logs whether the OK button became enabled. The result goes to qWarning, not
 * to an expectation.
 */
#include "CheckInFrm.h"
#include "CheckInTestContext.h"
#include "FakeServer.h"
#include "ModalWindows.h"
#include "SVTP.h"
#include "SampleCheckInData.h"
#include "StavlinTest.h"
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class ZzRepro : public StavlinTest {};
TEST_F(ZzRepro, TypeAndEnter)
{
    FakeServer server;
    AddSampleCheckInReplies(server);
    TSVTP caller;
    caller.Server.Server = "127.0.0.1";
    caller.Server.Port = server.port();
    FakeCheckInContext context;
    context.tp = &caller;
    TCheckInFrm form(context);
    form.CallerTP = &caller;
    form.FileName = "/tmp/x.pdf";
    form.DTID = "0";
    // Handed over before exec(), which blocks until the form closes; reject() at the end lets it
    // return.
    WhenReady([&] { return form.isVisible(); }, [&] {
        form.DTCB->setFocus();
        // Typing starts only once the list's first entry has arrived.
        QTest::qWaitFor([&] { return server.requestsFor(47).size() == 1 && form.DTCB->itemText(0) == "Invoice"; }, 5000);
        QTest::keyClicks(form.DTCB->lineEdit(), "Invoice");
        QTest::keyClick(form.DTCB->lineEdit(), Qt::Key_Return);
        bool ok = QTest::qWaitFor([&] { return form.OKBtn->isEnabled(); }, 5000);
        qWarning() << "ok" << ok << form.StatusLbl->text() << server.requestsFor(52).size();
        form.reject();
    });
    form.exec();
}
