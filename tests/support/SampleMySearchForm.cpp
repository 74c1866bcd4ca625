/*
 * Keeps one search form per user in a map that the look, create and modify responders share under
 * a mutex. A save is checked as a whole, then replaces the user's earlier rows.
 */
#include "SampleMySearchForm.h"

#include "FakeServer.h"

#include "CommaText.h"
#include "SVTKWDecs.h"
#include "SVTKWText.h"

#include <QMap>

#include <memory>
#include <mutex>

namespace {

// The responders run on the server's thread.
struct SampleForms {
    std::mutex lock;
    QMap<QString, QStringList> rows;  // by user name in lower case
};

// Lower case lets "Ann" and "ann" share one form.
QString userOf(const FakeRequest& Request)
{
    return Request.basicUserName().toLower();
}

// Every row a check and a field ID, as the form's look answers them.
bool wellFormed(const QStringList& Rows)
{
    // A row needs exactly two cells with a number in the second: "1,101" passes, "1,abc" does not.
    // An empty list passes too, so a form can be saved without rows.
    for (const QString& row : Rows) {
        const QStringList cells = ReadCommaText(row);
        bool number = false;
        cells.value(1).toLongLong(&number);
        if (cells.size() != 2 || !number)
            return false;
    }
    return true;
}

}  // namespace

void ServeSampleMySearchForms(FakeServer& Server)
{
    auto forms = std::make_shared<SampleForms>();
    Server.respond(TKWMethod::MethodGetCSF, [forms](const FakeRequest& Request) {
        const std::lock_guard guard(forms->lock);
        const auto form = forms->rows.constFind(userOf(Request));
        return FakeReply::ok(form == forms->rows.cend() ? QString(kEmptyListReply) : TextOfLines(*form));
    });
    // Create and modify behave alike, so a modify needs no earlier create. The check comes before
    // the insert, so a refused save leaves the old form as it was. The reply is the number of
    // rows.
    const auto keep = [forms](const FakeRequest& Request) {
        const QStringList rows = Request.postParams();
        if (!wellFormed(rows))
            return FakeReply::status("HTTP/1.1 400 Bad Request");
        const std::lock_guard guard(forms->lock);
        forms->rows.insert(userOf(Request), rows);
        return FakeReply::ok(QString::number(rows.size()));
    };
    Server.respond(TKWMethod::MethodCreateCSF, keep);
    Server.respond(TKWMethod::MethodModifyCSF, keep);
}
