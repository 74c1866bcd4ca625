/*
 * Answers the document type commands from a small tree of classifications and types held in
 * memory. ServeSampleDocumentTypes makes one Tree and shares it with the responders it registers,
 * so what a create, move or delete changes shows in the next list, view or export. A handler that
 * can refuse does so before it changes anything; the others skip the IDs they don't know.
 * Classification ID 0 stands for the top level: it is accepted as a parent or destination but is
 * never the key of a classification.
 */
#include "SampleDocumentTypes.h"

#include "FakeServer.h"
#include "SampleDocumentTypeEditor.h"
#include "SampleSearchData.h"

#include "CommaText.h"
#include "SVTKWDecs.h"

#include <QMap>

#include <memory>

namespace {

// Its own ID is the key in Tree::Classifications; Parent is the key of the one above it, 0 at the
// top.
struct Classification {
    qint64 Parent = 0;
    QString Name;
    int ModuleID = 0;
};

struct DocumentType {
    qint64 Classification = 0;
    QString Name;
    QString Code;
    bool Excluded = false;
    bool CampusVueDoc = false;
    QStringList View{};  // what the editor last saved; empty: the sample's own view
};

// Shared by the handlers for an unknown ID, an empty name, a missing flag header or a move that
// would close a loop.
const FakeReply kRefused = FakeReply::status("HTTP/1.1 499 Request Refused");

// Only the server's thread reads and changes it.
struct Tree {
    QMap<qint64, Classification> Classifications{
        {1, {0, QStringLiteral("Academics"), 10}},
        {2, {0, QStringLiteral("Finance"), 20}},
        {3, {1, QStringLiteral("Admissions"), 11}},
        {4, {0, QStringLiteral("Archive"), 0}},
    };
    QMap<qint64, DocumentType> Types;
    // Both counters only go up, so the ID of something deleted is not given out again. New
    // classifications follow the four above; new types start at 100.
    qint64 NextClassification = 5;
    qint64 NextType = 100;

    Tree()
    {
        // Type ID to classification and code. A sample type without an entry here gets the pair's
        // defaults, classification 0 and an empty code, and so lands at the top level.
        const QMap<int, std::pair<qint64, QString>> placed{
            {1, {1, QStringLiteral("TR")}}, {2, {2, QStringLiteral("INV")}}, {3, {0, QStringLiteral("MEMO")}},
            {4, {3, QStringLiteral("ENR")}}};
        for (const auto& [id, name] : SampleDocumentTypeNames()) {
            const auto place = placed.value(id);
            Types.insert(id, {place.first, name, place.second});
        }
    }

    // Walks from ID up through the parents and counts ID as inside itself. Inside(3, 1) goes 3, 1
    // and is true; Inside(0, x) is false at once. The walk ends because the parents form no loop,
    // which Move keeps so by asking here before it sets a parent.
    bool Inside(qint64 ID, qint64 Ancestor) const
    {
        for (qint64 current = ID; current != 0; current = Classifications.value(current).Parent) {
            if (current == Ancestor)
                return true;
        }
        return false;
    }

    // The names from the top down, built by prepending on the way up: 3 gives
    // "Academics\Admissions", 0 an empty string.
    QString Path(qint64 ID) const
    {
        QStringList names;
        for (qint64 current = ID; current != 0; current = Classifications.value(current).Parent)
            names.prepend(Classifications.value(current).Name);
        return names.join(u'\\');
    }

    // Takes the whole subtree: first the sub-classifications, each with its own types, then the
    // types directly in ID, then ID itself.
    void Delete(qint64 ID)
    {
        // keys() returns a list of its own, so the recursion can remove entries from the map while
        // this loop runs.
        for (const qint64 child : Classifications.keys()) {
            if (Classifications.value(child).Parent == ID)
                Delete(child);
        }
        Types.removeIf([ID](const auto& type) { return type.value().Classification == ID; });
        Classifications.remove(ID);
    }
};

// No rows are sent as the empty list marker, not as a list written from nothing.
QString Rows(const QList<QStringList>& Rows)
{
    return Rows.isEmpty() ? QString(kEmptyListReply) : WriteListReply(Rows);
}

// The children of one classification: its sub-classifications, then its types, each by name.
FakeReply Children(const Tree& State, qint64 Parent)
{
    // The maps do the sorting. Upper case makes the order ignore case, and the appended ID keeps
    // two entries of the same name apart: "Memo" as types 3 and 100 gives the keys "MEMO3" and
    // "MEMO100", so neither replaces the other.
    QMap<QString, QStringList> classifications;
    QMap<QString, QStringList> types;
    for (auto it = State.Classifications.cbegin(); it != State.Classifications.cend(); ++it) {
        // A classification's row carries its ID negated, so -3 (Admissions) differs from type 3 in
        // the same list. The parent asked for is compared as it is and has to be positive, or 0
        // for the top.
        if (it->Parent == Parent)
            classifications.insert(it->Name.toUpper() + QString::number(it.key()),
                                   {QString::number(-it.key()), it->Name, QString::number(it->ModuleID)});
    }
    for (auto it = State.Types.cbegin(); it != State.Types.cend(); ++it) {
        if (it->Classification == Parent)
            types.insert(it->Name.toUpper() + QString::number(it.key()), {QString::number(it.key()), it->Name, it->Code});
    }
    return FakeReply::ok(Rows(classifications.values() + types.values()));
}

FakeReply Flat(const Tree& State, bool ActiveOnly)
{
    QMap<QString, QStringList> types;
    for (auto it = State.Types.cbegin(); it != State.Types.cend(); ++it) {
        if (!ActiveOnly || !it->Excluded)
            types.insert(it->Name.toUpper() + QString::number(it.key()), {QString::number(it.key()), it->Name, it->Code});
    }
    return FakeReply::ok(Rows(types.values()));
}

// The view's 35 values, as the editor last saved them (SampleDocumentTypeEditor); the name,
// code and active status are the tree's, which other commands change too.
FakeReply View(const Tree& State, qint64 ID)
{
    if (!State.Types.contains(ID))
        return kRefused;
    // A reference to a temporary copy, which the reference keeps alive; the values set below do
    // not reach the stored view.
    const DocumentType& type = State.Types.value(ID);
    QStringList values = type.View.isEmpty() ? SampleDocumentTypeView(int(ID), type.Name, type.Code, type.Excluded) : type.View;
    // These are positions in the view, not in the create and modify lists, where code and excluded
    // are at 22 and 29. The view needs at least 29 values, since indexing does not extend the
    // list.
    values[0] = type.Name;
    values[20] = type.Code;
    values[28] = type.Excluded ? QStringLiteral("1") : QStringLiteral("0");
    return FakeReply::ok(WriteCommaText(values));
}

constexpr int kCode = 22;      // in both lists
constexpr int kExcluded = 29;  // in both lists
// The length of the editor's full list. A shorter one is still accepted but stores no view, so
// View goes on with what it had: the sample's own view for a type that was never saved in the
// editor.
constexpr int kListLines = 36;

// The create list names the classification at position 13.
FakeReply Create(Tree& State, const QStringList& Params)
{
    // value() gives an empty string for a position the list doesn't have, so a short list reads as
    // blanks: classification 0, no code, not excluded.
    const QString name = Params.value(0).trimmed();
    const qint64 classification = Params.value(13).toLongLong();
    if (name.isEmpty() || (classification != 0 && !State.Classifications.contains(classification)))
        return kRefused;
    // Taken after the checks, so a refused create uses up no ID.
    const qint64 id = State.NextType++;
    DocumentType type{classification, name, Params.value(kCode), Params.value(kExcluded) == u"1"};
    if (Params.size() >= kListLines)
        type.View = SampleViewOfCreateList(Params);
    State.Types.insert(id, type);
    return FakeReply::ok(WriteCommaText({QString::number(classification), QString::number(id), name}));
}

FakeReply Modify(Tree& State, const QStringList& Params)
{
    const qint64 id = Params.value(0).toLongLong();
    const QString name = Params.value(1).trimmed();
    // This has to come before the lookup below: operator[] on a QMap inserts an entry for an
    // unknown key.
    if (!State.Types.contains(id) || name.isEmpty())
        return kRefused;
    DocumentType& type = State.Types[id];
    type.Name = name;
    // A short list just renames: "3" and "Notes" changes the name of type 3 and leaves its code,
    // status and view alone.
    if (Params.size() >= kListLines) {
        type.Code = Params.value(kCode);
        type.Excluded = Params.value(kExcluded) == u"1";
        type.View = SampleViewOfModifyList(Params);
    }
    return FakeReply::ok(WriteCommaText({name}));
}

// Unknown IDs are passed over without an error, and the reply lists those really removed. For 1,
// 1, 999 it is just 1, as the second removal finds nothing.
FakeReply DeleteTypes(Tree& State, const QStringList& Params)
{
    QStringList deleted;
    for (const QString& id : Params) {
        if (State.Types.remove(id.toLongLong()) > 0)
            deleted << id;
    }
    return FakeReply::ok(WriteCommaText(deleted));
}

FakeReply CopyType(Tree& State, const QStringList& Params)
{
    const qint64 source = Params.value(0).toLongLong();
    if (!State.Types.contains(source))
        return kRefused;
    // The copy keeps the code, both flags and the saved view. That view still holds the source's
    // name, but View puts the current one over it when it answers.
    DocumentType copy = State.Types.value(source);
    copy.Name = QStringLiteral("Copy of ") + copy.Name;
    copy.Classification = Params.value(1).toLongLong();
    const qint64 id = State.NextType++;
    State.Types.insert(id, copy);
    return FakeReply::ok(WriteCommaText({QString::number(copy.Classification), QString::number(id), copy.Name}));
}

// The header names the value; every ID given gets it, and the IDs changed come back.
FakeReply SetFlag(Tree& State, const FakeRequest& Request, QStringView Header, bool DocumentType::*Flag)
{
    // A missing header is refused, whereas a header with a value other than "1" clears the flag.
    const std::optional<QString> value = Request.header(Header);
    if (!value)
        return kRefused;
    QStringList changed;
    for (const QString& id : Request.postParams()) {
        if (State.Types.contains(id.toLongLong())) {
            // The member pointer picks the field, so the CampusVue and the exclude command share
            // this loop. The contains() check keeps operator[] from adding a type for an unknown
            // ID.
            State.Types[id.toLongLong()].*Flag = value->trimmed() == u"1";
            changed << id;
        }
    }
    return FakeReply::ok(WriteCommaText(changed));
}

// Rows come in order of type ID, the map's own order. A type at the top level has an empty path.
FakeReply Export(const Tree& State)
{
    QList<QStringList> rows;
    for (auto it = State.Types.cbegin(); it != State.Types.cend(); ++it)
        rows << QStringList{QString::number(it.key()), State.Path(it->Classification), it->Name, it->Code,
                            it->Excluded ? QStringLiteral("Disabled") : QStringLiteral("Enabled"),
                            it->CampusVueDoc ? QStringLiteral("CampusVue") : QStringLiteral("Tutorvale")};
    return FakeReply::ok(Rows(rows));
}

FakeReply CreateClassification(Tree& State, const QStringList& Params)
{
    const qint64 parent = Params.value(0).toLongLong();
    const QString name = Params.value(1).trimmed();
    if (name.isEmpty() || (parent != 0 && !State.Classifications.contains(parent)))
        return kRefused;
    const qint64 id = State.NextClassification++;
    // A new classification starts with module ID 0, as the list sends none; ModifyClassification
    // can set it.
    State.Classifications.insert(id, {parent, name, 0});
    return FakeReply::ok(WriteCommaText({QString::number(parent), QString::number(id), name}));
}

// An empty name or module ID leaves that value as it was.
FakeReply ModifyClassification(Tree& State, const QStringList& Params)
{
    const qint64 id = Params.value(0).toLongLong();
    if (!State.Classifications.contains(id))
        return kRefused;
    Classification& changed = State.Classifications[id];
    if (!Params.value(1).trimmed().isEmpty())
        changed.Name = Params.value(1).trimmed();
    // The flag tells a real 0 from text that is no number: "0" sets the module ID to 0, while ""
    // or "abc" leaves it unchanged.
    bool number = false;
    const int moduleID = Params.value(2).trimmed().toInt(&number);
    if (number)
        changed.ModuleID = moduleID;
    return FakeReply::ok(WriteCommaText({QString::number(id), changed.Name, QString::number(changed.ModuleID)}));
}

// Serves types and classifications alike, since their IDs are separate sequences and the list
// alone doesn't tell which is meant.
FakeReply Move(Tree& State, const QStringList& Params, bool IsClassification)
{
    const qint64 id = Params.value(0).toLongLong();
    const qint64 destination = Params.value(1).toLongLong();
    if (destination != 0 && !State.Classifications.contains(destination))
        return kRefused;
    if (IsClassification) {
        // Moving 1 (Academics) into 3 (Admissions) is refused because 3 lies inside 1, as is
        // moving 1 into itself. Without this the parents would form a loop and the walks in Inside
        // and Path would not end.
        if (!State.Classifications.contains(id) || State.Inside(destination, id))
            return kRefused;
        State.Classifications[id].Parent = destination;
    } else {
        if (!State.Types.contains(id))
            return kRefused;
        State.Types[id].Classification = destination;
    }
    return FakeReply::ok(WriteCommaText({QString::number(id), QString::number(destination)}));
}

}  // namespace

void ServeSampleDocumentTypes(FakeServer& Server)
{
    using M = TKWMethod;
    // Each responder holds a share of the tree, so it lives as long as they do. Another call makes
    // a fresh tree.
    const auto state = std::make_shared<Tree>();
    const auto params = [](const FakeRequest& Request) { return Request.postParams(); };
    Server.respond(M::MethodEnumDTs, [state](const FakeRequest& Request) {
        return Flat(*state, Request.header(u"EF_Exclude").value_or(QString()).trimmed() == u"1");
    });
    Server.respond(M::MethodEnumDTsByClassification, [state](const FakeRequest& Request) {
        // The classification to list is the second posted value; a missing one reads as 0 and
        // lists the top level.
        return Children(*state, Request.postParams().value(1).toLongLong());
    });
    Server.respond(M::MethodGetDT, [state](const FakeRequest& Request) {
        return View(*state, Request.postParams().value(0).toLongLong());
    });
    Server.respond(M::MethodCreateDT, [state, params](const FakeRequest& Request) { return Create(*state, params(Request)); });
    Server.respond(M::MethodModifyDT, [state, params](const FakeRequest& Request) { return Modify(*state, params(Request)); });
    Server.respond(M::MethodDeleteDT,
                   [state, params](const FakeRequest& Request) { return DeleteTypes(*state, params(Request)); });
    Server.respond(M::MethodCopyDT, [state, params](const FakeRequest& Request) { return CopyType(*state, params(Request)); });
    Server.respond(M::MethodMoveDT,
                   [state, params](const FakeRequest& Request) { return Move(*state, params(Request), false); });
    Server.respond(M::MethodModifyDT_CV_DS_HY_CVDoc_Mode, [state](const FakeRequest& Request) {
        return SetFlag(*state, Request, u"CV_DS_HY_CVDoc_Mode", &DocumentType::CampusVueDoc);
    });
    Server.respond(M::MethodModifyDT_EF_Exclude, [state](const FakeRequest& Request) {
        return SetFlag(*state, Request, u"EF_Exclude", &DocumentType::Excluded);
    });
    Server.respond(M::MethodExportDTsByClassifications, [state](const FakeRequest&) { return Export(*state); });
    Server.respond(M::MethodCreateClassification,
                   [state, params](const FakeRequest& Request) { return CreateClassification(*state, params(Request)); });
    Server.respond(M::MethodModifyClassification,
                   [state, params](const FakeRequest& Request) { return ModifyClassification(*state, params(Request)); });
    Server.respond(M::MethodDeleteClassification, [state, params](const FakeRequest& Request) {
        const qint64 id = params(Request).value(0).toLongLong();
        // This also refuses 0, for which Delete would empty the whole tree.
        if (!state->Classifications.contains(id))
            return kRefused;
        state->Delete(id);
        return FakeReply::ok(QString::number(id));
    });
    Server.respond(M::MethodMoveClassification,
                   [state, params](const FakeRequest& Request) { return Move(*state, params(Request), true); });
}
