/*
 * Looks up fixed texts and field IDs in constant tables that are built at compile time and hold no
 * state. Audit texts and sort fields are found by position, so the order of those tables is part
 * of their meaning, while captions are found by searching for their ID. An input without an entry
 * is not an error: the text lookups give a null QString and the sort lookup gives the caller's
 * default.
 */
#include "SVTKWCodes.h"

#include <array>
#include <utility>

namespace {

// The position is the event code, from 0 to 41, so an entry inserted or moved would rename the
// events after it. New texts go at the end, with the array size raised to match.
constexpr std::array<const char*, 42> kAuditEventTexts = {
    "Document Viewed",
    "Document Created",
    "Document Replaced",
    "Document Deleted",
    "Record Created",
    "Record Modified",
    "Container Modified",
    "Physical Location Modified",
    "Document Contents Replaced",
    "Document Contents Deleted",
    "Revision Created",
    "Revision Viewed",
    "Hold Assigned",
    "Hold Removed",
    "Retention Schedule Assigned",
    "Retention Schedule Removed",
    "Destroyed",
    "Document Renamed",
    "Checked Out",
    "Checked In as Replacement",
    "Checked In as Revision",
    "Checked In (Discarded)",
    "Checked In (Admin Discarded)",
    "Document Type Modified",
    "Published to Portal",
    "Revised in Portal",
    "Removed from Portal",
    "Published by Guest",
    "Revised by Guest",
    "Record Modified by Guest",
    "Document Hidden by Guest",
    "Document Unhidden by Guest",
    "Doc & Indices Moved Out",
    "Doc & Indices Moved In",
    "Doc Moved In (Source Deleted)",
    "Published to Postrel",
    "Published to Postrel (Remote)",
    "Revisions Reordered",
    "Revision Deleted",
    "Record MDT Changed",
    "Transferred to FTP",
    "Document Created (Status Match)",
};

// Kept as pairs because the IDs have gaps. The sort list's -36 and -37 have no caption here.
constexpr std::array<std::pair<int, const char*>, 18> kBuiltInFieldCaptions = {{
    {-2, "Title"},
    {-6, "Container"},
    {-7, "Record Created"},
    {-8, "Record Modified"},
    {-9, "Document Created"},
    {-10, "Document Modified"},
    {-11, "Document Filename"},
    {-12, "Document Contents"},
    {-13, "Physical Location"},
    {-14, "Document Deleted"},
    {-15, "Any Word"},
    {-17, "Master Document Type"},
    {-18, "Hold"},
    {-19, "Retention Schedule"},
    {-20, "Destruction Due"},
    {-21, "Destroyed"},
    {-22, "Destroyed By"},
    {-33, "Document Type"},
}};

// By position in the list: "Record ID", "Document Type", "Filename", "Original Filename", "Title",
// "Record Created", "Record Modified", "Document Created", "Document Modified", "Document Deleted",
// "Retention Schedule", "Destruction Due", "Destroyed", "Destroyed By", "Physical Location", "Hold".
constexpr std::array<int, 16> kStockSortFieldIDs = {
    -36, -33, -11, -37, -2, -7, -8, -9, -10, -14, -19, -20, -21, -22, -13, -18,
};

}  // namespace

QString AuditEventText(int Code)
{
    // The mask also makes negative codes a valid index: 131 gives 3, "Document Deleted", and -1
    // gives 127, which is past the table and yields the null string.
    const auto index = static_cast<std::size_t>(Code & 0x7F);
    return index < kAuditEventTexts.size() ? QString::fromLatin1(kAuditEventTexts[index]) : QString();
}

QString BuiltInFieldCaption(int FieldID)
{
    for (const auto& [id, caption] : kBuiltInFieldCaptions) {
        if (id == FieldID)
            return QString::fromLatin1(caption);
    }
    return QString();
}

int StockSortFieldID(int Position, int Default)
{
    // Tested while still signed, since a negative position cast to size_t would become huge.
    // Position 4 gives -2, while -1 or 16 gives Default.
    if (Position < 0 || Position >= static_cast<int>(kStockSortFieldIDs.size()))
        return Default;
    return kStockSortFieldIDs[static_cast<std::size_t>(Position)];
}
