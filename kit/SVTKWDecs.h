#pragma once

// The declarations every unit of the kit and of the programs shares: the server methods, the
// small enumerations, the events through which a request ends and the settings of the request
// component.

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <type_traits>

// A request names exactly one server method; its ordinal is the request's path on the server
// ("/" + ordinal) and the key every completion handler dispatches on. Ordinals are fixed for
// ever: new methods are only appended.
enum class TKWMethod : std::uint16_t {
    MethodInvalid = 0,
    MethodCreateDocument = 1,
    MethodGetClientDetails = 2,
    MethodGetRecordTypes = 3,
    MethodGetRecord = 4,
    MethodGetDocument = 5,
    MethodEnumIcons = 6,
    MethodGetIcon = 7,
    MethodEnableIcon = 8,
    MethodCreateIcon = 9,
    MethodEnumUDFs = 10,
    MethodGetUDF = 11,
    MethodCreateUDF = 12,
    MethodModifyUDF = 13,
    MethodDeleteUDF = 14,
    MethodEnumDCs = 15,
    MethodGetDC = 16,
    MethodCreateDC = 17,
    MethodModifyDC = 18,
    MethodDeleteDC = 19,
    MethodDeleteIcon = 20,
    MethodModifyIcon = 21,
    MethodEnumSLs = 22,
    MethodGetSL = 23,
    MethodCreateSL = 24,
    MethodModifySL = 25,
    MethodDeleteSL = 26,
    MethodEnumSCs = 27,
    MethodGetSC = 28,
    MethodCreateSC = 29,
    MethodModifySC = 30,
    MethodDeleteSC = 31,
    MethodEnumACs = 32,
    MethodGetAC = 33,
    MethodCreateAC = 34,
    MethodModifyAC = 35,
    MethodDeleteAC = 36,
    MethodEnumPeople = 37,
    MethodGetPerson = 38,
    MethodCreatePerson = 39,
    MethodModifyPerson = 40,
    MethodDeletePerson = 41,
    MethodEnumPLs = 42,
    MethodGetPL = 43,
    MethodCreatePL = 44,
    MethodModifyPL = 45,
    MethodDeletePL = 46,
    MethodEnumDTs = 47,
    MethodGetDT = 48,
    MethodCreateDT = 49,
    MethodModifyDT = 50,
    MethodDeleteDT = 51,
    MethodGetDEF = 52,
    MethodCreateRecord = 53,
    MethodGetSF = 54,
    MethodEnumPeople2 = 55,
    MethodGetOrg = 56,
    MethodCreateOrg = 57,
    MethodModifyOrg = 58,
    MethodGetDept = 59,
    MethodCreateDept = 60,
    MethodModifyDept = 61,
    MethodCreateDatabase = 62,
    MethodIndexDocumentContents = 63,
    MethodGetRecordHistory = 64,
    MethodCreateContainer = 65,
    MethodModifyContainer = 66,
    MethodDeleteContainer = 67,
    MethodModifyRecord = 68,
    MethodDeleteRecord = 69,
    MethodGetRecordForModify = 70,
    MethodGetRootRecordsFull = 71,
    MethodGetContainedRecordsFull = 72,
    MethodGetRootRecordsSimple = 73,
    MethodGetContainedRecordsSimple = 74,
    MethodModifyDocument = 75,
    MethodDeleteDocument = 76,
    MethodGetRevisions = 77,
    MethodCreateRevision = 78,
    MethodModifyDocumentContents = 79,
    MethodDeleteDocumentContents = 80,
    MethodModifyRecordPL = 81,
    MethodGetDocumentRevision = 82,
    MethodGetRecordsList = 83,
    MethodCopyRecord = 84,
    MethodEnumContainers = 85,
    MethodP2WLogin = 86,
    MethodP2WGetRecords = 87,
    MethodP2WGetDocument = 88,
    MethodP2WLocal = 89,
    MethodGetDTUDFs = 90,
    MethodGetDocumentFileSize = 91,
    MethodGetUDFLUS = 92,
    MethodCreateUDFLUS = 93,
    MethodCreateUDFLUSItem = 94,
    MethodModifyUDFLUSItem = 95,
    MethodDeleteUDFLUSItem = 96,
    MethodEnumDTsByClassification = 97,
    MethodCreateClassification = 98,
    MethodModifyClassification = 99,
    MethodDeleteClassification = 100,
    MethodMoveClassification = 101,
    MethodMoveDT = 102,
    MethodCopyDT = 103,
    MethodGetDynaFolders = 104,
    MethodGetDynaFolderContents = 105,
    MethodGetMDT = 106,
    MethodGetMDTDEF = 107,
    MethodGetMDTSF = 108,
    MethodModifyMDT = 109,
    MethodCreateMDTRecord = 110,
    MethodGetMDTRecordForModify = 111,
    MethodModifyMDTRecord = 112,
    MethodDeleteMDTRecord = 113,
    MethodGetMDTRecords = 114,
    MethodGetRecordMDTID = 115,
    MethodEnumHolds = 116,
    MethodGetHold = 117,
    MethodCreateHold = 118,
    MethodModifyHold = 119,
    MethodDeleteHold = 120,
    MethodAssignHold = 121,
    MethodRemoveHold = 122,
    MethodEnumRSs = 123,
    MethodGetRS = 124,
    MethodCreateRS = 125,
    MethodModifyRS = 126,
    MethodDeleteRS = 127,
    MethodAssignRS = 128,
    MethodAssignRSByDT = 129,
    MethodRemoveRS = 130,
    MethodValidateDestruction = 131,
    MethodGetCSF = 132,
    MethodCreateCSF = 133,
    MethodModifyCSF = 134,
    MethodEnumRWFs = 135,
    MethodGetRWFDTs = 136,
    MethodCreateRWF = 137,
    MethodModifyRWF = 138,
    MethodDeleteRWF = 139,
    MethodCreateRWFDT = 140,
    MethodDeleteRWFDT = 141,
    MethodModifyDTDocument = 142,
    MethodTutorvale_SyncStudent = 143,
    MethodTutorvale_GetRecordsByStudentID = 144,
    MethodTutorvale_GetDocument = 145,
    MethodBC_Login = 146,
    MethodQuillby_EnumKDXDBs = 147,
    MethodEnumServerDrives = 148,
    MethodEnumSubDirs = 149,
    MethodCreateFolder = 150,
    MethodModifySystemAdministratorLogin = 151,
    MethodCopyPerson = 152,
    MethodModifyPersonEx = 153,
    MethodSendSVP = 154,
    MethodCreatePersonEx = 155,
    MethodTutorvale_GetField = 156,
    MethodTutorvale_SetField = 157,
    MethodGetRevisionsEx = 158,
    MethodTutorvale_GetLoginByEmployeeID = 159,
    MethodTutorvale_GetMDTByStudentID = 160,
    MethodGetLoginByUN = 161,
    MethodGetMDTByUDF = 162,
    MethodGetClassificationPathByDT = 163,
    MethodRenameDocument = 164,
    MethodCreateCustomSF = 165,
    MethodGetCustomSF = 166,
    MethodCheckOutDocument = 167,
    MethodCheckInModify = 168,
    MethodCheckInRevision = 169,
    MethodCheckInDiscard = 170,
    MethodCheckInAdminDiscard = 171,
    MethodGetCheckedOutRecords = 172,
    MethodEnumMDT = 173,
    MethodModifyPwd = 174,
    MethodGetDynaSubFolders = 175,
    MethodGetDynaSubFolderContents = 176,
    MethodEnumDEFTabs = 177,
    MethodCreateDEFTab = 178,
    MethodModifyDEFTab = 179,
    MethodDeleteDEFTab = 180,
    MethodGetClientInstaller = 181,
    MethodGetMDTRecordsByDisplayUDF = 182,
    MethodSaveSVP = 183,
    MethodFindMissingDocuments = 184,
    MethodExecuteRWF = 185,
    MethodGetRecordByDTAndMDT = 186,
    MethodModifyRecordDT = 187,
    MethodGetUDFIDByName = 188,
    MethodCreateCS = 189,
    MethodModifyCS = 190,
    MethodDeleteCS = 191,
    MethodEnumCSs = 192,
    MethodCreateComment = 193,
    MethodModifyComment = 194,
    MethodClearComment = 195,
    MethodEnumComments = 196,
    MethodGetRecordsByCS = 197,
    MethodAddRecsToCSs = 198,
    MethodRemoveRecsFromCSs = 199,
    MethodRenameDocument2 = 200,
    MethodAddAssociation = 201,
    MethodRemoveAssociation = 202,
    MethodSaveLayout = 203,
    MethodDeleteLayout = 204,
    MethodSetDefaultLayout = 205,
    MethodGetLayout = 206,
    MethodSaveAddressList = 207,
    MethodDeleteAddressList = 208,
    MethodSetDefaultAddressList = 209,
    MethodGetAddressList = 210,
    MethodAddToAddressList = 211,
    MethodModifyLayout = 212,
    MethodGetPDFDocument = 213,
    MethodGetRecordByUDF = 214,
    MethodLUIAliasToName = 215,
    MethodGetP2P = 216,
    MethodModifyP2P = 217,
    MethodP2P = 218,
    MethodCreateUDFLUSTab = 219,
    MethodModifyUDFLUSTab = 220,
    MethodDeleteUDFLUSTab = 221,
    MethodModifyUDFLUSItemTab = 222,
    MethodGetUDFLUSByTab = 223,
    MethodGetSGIDByName = 224,
    MethodGetSFIDByName = 225,
    MethodCopyUDFLUSItemTab = 226,
    MethodSetDefaultUDFLUSTab = 227,
    MethodEnumGuests = 228,
    MethodGetGuest = 229,
    MethodAddGuestMDTAssociation = 230,
    MethodRemoveGuestMDTAssociation = 231,
    MethodCreateGuest = 232,
    MethodModifyGuest = 233,
    MethodDeleteGuest = 234,
    MethodEnableGuest = 235,
    MethodDisableGuest = 236,
    MethodGetPortal = 237,
    MethodModifyPortal = 238,
    MethodGetGuestMDTUDFs = 239,
    MethodPublishToPortal = 240,
    MethodRemoveFromPortal = 241,
    MethodGetGuestDetails = 242,
    MethodGetPortalSF = 243,
    MethodGetPortalDEF = 244,
    MethodHidePortalDocument = 245,
    MethodGetGuestRecordForModify = 246,
    MethodGetGuestDynafolders = 247,
    MethodGetGuestDynafolderContents = 248,
    MethodGetGuestDynaSubfolders = 249,
    MethodGetGuestDynaSubfolderContents = 250,
    MethodGetPortalSplashScreen = 251,
    MethodGetPortalInstaller = 252,
    MethodGetPortalEULA = 253,
    MethodGetRecordForRemotePublishing = 254,
    MethodCreateRemoteRecord = 255,
    MethodTransferRemoteRecord = 256,
    MethodGetRecordUDF = 257,
    MethodGetAuditLog = 258,
    MethodCopyRWF = 259,
    MethodModifyRecordFontStyle = 260,
    MethodMoveDocumentAndMetadata = 261,
    MethodSyncStudentDoc = 262,
    MethodValidateRemotePostrel = 263,
    MethodGetDocumentForRemotePostrel = 264,
    MethodCreateRemotePostrelDocument = 265,
    MethodP2RemotePostrel = 266,
    MethodP2Postrel = 267,
    MethodExportDocsByMDT = 268,
    MethodGetLayoutDynasubfolders = 269,
    MethodModifyLayoutDynasubfolders = 270,
    MethodGetBrowserPortalRecordsList = 271,
    MethodGetBrowserPortalRecursiveDynafolders = 272,
    MethodGetBrowserPortalDTs = 273,
    MethodGetBrowserPortalDEF = 274,
    MethodBrowserPortalCreateDoc = 275,
    MethodGetBrowserPortalPwd = 276,
    MethodCVGetQueue = 277,
    MethodGetUserEvents = 278,
    MethodModifyUDFLUSTabSecurity = 279,
    MethodImportUDFLUSItems = 280,
    MethodTutorvale_GetCoverSheetData = 281,
    MethodMoveDocumentAsRevisionAndDeleteSrc = 282,
    MethodMergeToRavelbook = 283,
    MethodAddSC = 284,
    MethodRemoveSC = 285,
    MethodISIR_ParseDocumentFilename = 286,
    MethodExport2Archive = 287,
    MethodExport2Archive_GetDocument = 288,
    MethodGetFile = 289,
    MethodDownloadRavelbook = 290,
    MethodCreateRavelbook = 291,
    MethodModifyRavelbook = 292,
    MethodDeleteRavelbook = 293,
    MethodGetRavelbook = 294,
    MethodGetPersonEMail = 295,
    MethodSavePreferences = 296,
    MethodModifyRecordMDT = 297,
    MethodModifyRevisionOrder = 298,
    MethodDeleteRevision = 299,
    MethodEnumUDFLUSLUIs = 300,
    MethodModifyDT_CV_DS_HY_CVDoc_Mode = 301,
    MethodGetCV_DocStatus_UDF = 302,
    MethodMovePerson = 303,
    MethodModifyDT_EF_Exclude = 304,
    MethodModifyPerson_EF_Exclude = 305,
    MethodExportDTsByClassifications = 306,
    MethodExportPeople = 307,
    MethodExportGuests = 308,
    MethodConsolidateMDTRecords = 309,
    MethodTutorvale_GetRecordsByContactID = 310,
    MethodTutorvale_SyncDocument = 311,
    MethodModifyPerson_LO_DF = 312,
    MethodTutorvale_GetDocument_NoAuth = 313,
    MethodGetRevisionsEx_NoAuth = 314,
    MethodGetDocumentRevision_NoAuth = 315,
    MethodCreateRavelbookCat = 316,
    MethodModifyRavelbookCat = 317,
    MethodDeleteRavelbookCat = 318,
    MethodEnumRavelbooksByCategory = 319,
    MethodSaveSearchOptions = 320,
    MethodCloneSettings_SearchOptions = 321,
    MethodCloneSettings_CustomSearchForm = 322,
    MethodTutorvale_GetRecordsByContactID_BA = 323,
    MethodTransfer2FTP = 324,
    MethodExport2Archive_GetRevision = 325,
    MethodExport2ArchiveByTree = 326,
    MethodExport2ArchiveByTree_GetDocument = 327,
    MethodWB_GetImage = 328,
    MethodCreateDocument_AuthByUri = 329,
    MethodCreateRevision_AuthByUri = 330,
    MethodGetBrowserDEF = 331,
    MethodQueueBrowserRecord = 332,
    MethodBrowserCreateDoc = 333,
    MethodExportEventChain = 334,
    MethodTutorvale_GetRecordsByCVID_BA = 335,
    MethodTutorvale_GetDocument_BA = 336,
    MethodGetRevisionsEx_BA = 337,
    MethodReplaceRecordSCs = 338,
    MethodGetRecordByOriginalFilename = 339,
    MethodModifyRevisionProperties = 340,
    MethodPublishSavedSearch = 341,
    MethodGetSavedSearches = 342,
    MethodGetBrowserRecordForModify = 343,
    MethodBrowserModifyRec = 344,
    MethodMergeToRavelbook_BA = 345,
    MethodReplaceRecordSCs_BA = 346,
    MethodModifyRecordDT_BA = 347,
};

inline constexpr int kTKWMethodCount = 348;

constexpr int Ord(TKWMethod method) { return static_cast<int>(method); }

// A set over a small enumeration, with the enumeration's ordinals as bit positions.
template <class E>
class TKWSet {
    static_assert(std::is_enum_v<E>);

public:
    constexpr TKWSet() = default;
    constexpr TKWSet(std::initializer_list<E> members)
    {
        for (E member : members)
            include(member);
    }

    constexpr bool contains(E member) const { return (bits_ & bit(member)) != 0; }
    constexpr void include(E member) { bits_ |= bit(member); }
    constexpr void exclude(E member) { bits_ &= ~bit(member); }
    constexpr bool empty() const { return bits_ == 0; }
    constexpr bool operator==(const TKWSet&) const = default;

private:
    static constexpr std::uint32_t bit(E member) { return std::uint32_t{1} << static_cast<unsigned>(member); }
    std::uint32_t bits_ = 0;
};

enum class TSVHTTPMethod : std::uint8_t { HTTPMethodGet, HTTPMethodPost, HTTPMethodPut, HTTPMethodHead };

enum class TSVUIPositionStyle : std::uint8_t {
    UIPSCustom,
    UIPSTopLeft,
    UIPSTopCenter,
    UIPSTopRight,
    UIPSMiddleLeft,
    UIPSMiddleCenter,
    UIPSMiddleRight,
    UIPSBottomLeft,
    UIPSBottomCenter,
    UIPSBottomRight,
};

enum class TSVUISettingsRegKeyRoot : std::uint8_t {
    UIRKR_HKEY_CLASSES_ROOT,
    UIRKR_HKEY_CURRENT_USER,
    UIRKR_HKEY_LOCAL_MACHINE,
    UIRKR_HKEY_USERS,
    UIRKR_HKEY_PERFORMANCE_DATA,
    UIRKR_HKEY_CURRENT_CONFIG,
    UIRKR_HKEY_DYN_DATA,
};

enum class TSVUIMinimizedStyle : std::uint8_t { UIMinimizedStyleRate, UIMinimizedStyleProgress };
using TSVUIMinimizedStyleSet = TKWSet<TSVUIMinimizedStyle>;

// Record windows store what they are doing in their request component and read it back in their
// completion handlers; the values are stored as a byte.
enum class TSVAction : std::uint8_t { ActionView, ActionCreate, ActionModify, ActionDelete, ActionGetFile };

enum class TKWSVCaptionAlign : std::uint8_t { CALeft, CATop };

enum class TKWPeopleType : std::uint8_t { PTPerson, PTDept, PTOrg, PTAny };

enum class TKWUDFType : std::uint8_t { UDFType_All, UDFType_NonMDT, UDFType_MDT };

// Which picker a lookup control's button opens.
enum class TKWSVLUSStyle : std::uint8_t {
    LUSStyleDocumentFilename,
    LUSStyleDocumentContents,
    LUSStyleSecurityLevel,
    LUSStyleSecurityFlags,
    LUSStyleSecurityGroup,
    LUSStylePhysicalLocation,
    LUSStyleDocumentType,
    LUSStyleContainer,
    LUSStyleUDFLUS,
    LUSStyleUDF,
    LUSStyleMDT,
    LUSStyleHold,
    LUSStyleRetentionSchedule,
    LUSStyleKDXDB
};

// The window framework's modal results; dialogs of the platform layer answer with the same values.
enum TModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8,
    mrNoToAll = 9,
    mrYesToAll = 10,
    mrClose = 11,
};

// A request ends through exactly one of these. Reply headers reach a handler as "Name:Value"
// lines and belong to the request: a handler copies what it keeps.
using TOnCompleteEvent = std::function<void(const QString& ResponseText, const QStringList& ResponseHeaders, int ID)>;
using TOnCompleteNoIDEvent = std::function<void(const QString& ResponseText, const QStringList& ResponseHeaders)>;
using TOnCompleteActionEvent =
    std::function<void(const QString& ResponseText, const QStringList& ResponseHeaders, int ID, TSVAction Action)>;
using TOnCancelledEvent = std::function<void(int ID)>;
using TOnCancelledNoIDEvent = std::function<void()>;
using TOnCancelledActionEvent = std::function<void(int ID, TSVAction Action)>;
using TOnFailureEvent = std::function<void(const QString& StatusText, int StatusCode, int ID)>;
using TOnFailureNoIDEvent = std::function<void(const QString& StatusText, int StatusCode)>;
using TOnFailureActionEvent = std::function<void(const QString& StatusText, int StatusCode, int ID, TSVAction Action)>;
using TOnGSEvent = std::function<void(const QString& Filename, int DTID, bool TitleAsFilename, bool UseCheckInForm,
                                      bool DeleteAfterUpload, int ID)>;

// The texts a failed request reports for the failures every caller may meet; handlers compare
// against them to tell the user what to do.
inline constexpr QStringView kSVTPErrorHostNotFound =
    u"The specified domain name could not be resolved.  Please verify that you have entered the name correctly.";
inline constexpr QStringView kSVTPErrorConnectionRefused =
    u"The specified server was successfully contacted.  However, the connection was refused.  This would indicate "
    u"the service is either running on a different port or it is not running at all.  Please verify that you have "
    u"entered the server and port correctly.";
inline constexpr QStringView kSVTPErrorHostUnreachable =
    u"The specified host is unreachable.  The server may be temporarily shut down or disconnected from the network.  "
    u"Please verify that you have entered the server and port correctly.";
inline constexpr QStringView kSVTPErrorInvalidDB =
    u"The database you are attempting to access does not exist.  Please contact your System Administrator to obtain "
    u"the correct database name.";
inline constexpr QStringView kSVTPErrorAccessDenied =
    u"Your login has been rejected by the server.  You must provide the security credentials assigned to you by "
    u"your System Administrator to access this resource.";

// The settings of the request component, with the defaults its constructor gives them.

// Which file an upload must be: its device and inode. Unset (inode 0): whichever file the name
// leads to when the upload opens it.
struct TSVFileIdentity {
    quint64 Device = 0;
    quint64 Inode = 0;

    bool IsSet() const { return Inode != 0; }
};

struct TSVServer {
    QString Server;
    QString DocServer;  // host of uploads; the request component fills it from Server when empty
    bool SSL = false;
    int Port = 9479;
    int DocPort = 9480;
    TKWMethod Method = TKWMethod::MethodInvalid;
    QString MethodDoc;   // a path fetched instead of the method number
    QString MethodText;  // display text of the method, used only in failure texts
    QStringList RequestHeaders;  // one "Name: Value" line per header
    QString URL;  // a complete address replacing the computed one
    // Trusted keys are no setting of the component: each connection takes the key pinned for its
    // own host and port (PinnedPublicKeyFor), so an upload host is never checked against the
    // request host's key.

    // The host name is kept (TLS checks it) but looked up as an IPv4 address only.
    bool IPv4Only = false;
};

struct TSVLogin {
    QString DB;
    QString UN;
    QString Pwd;
    bool BasicAuthentication = false;
};

struct TSVProxy {
    QString Server;
    int Port = 1080;
    QString UN;
    QString Pwd;
    bool BasicAuthentication = false;
};

struct TSVSaveAs {
    QString Filename;
    QString RenameFromResponseHeader;  // name of a reply header that carries the final file name
    bool ExecuteOnComplete = false;
    bool ActivateOnExecute = true;
    bool DeleteOnCancel = true;
    bool DeleteOnError = true;
    bool EMailOnComplete = false;
};

struct TSVUISettings {
    bool Persistent = true;
    TSVUISettingsRegKeyRoot RegKeyRoot = TSVUISettingsRegKeyRoot::UIRKR_HKEY_CURRENT_USER;
    QString RegKeyPath;
    bool ImplicitOverrideUI = false;
};

struct TSVUIPosition {
    QPointer<QWidget> Parent;  // whose screen rectangle places the window
    int Left = 0;
    int Top = 0;
    TSVUIPositionStyle Style = TSVUIPositionStyle::UIPSBottomRight;
    bool StayOnTop = true;
};

struct TSVUIParent {
    QPointer<QLabel> StatusLabel;
    QPointer<QLabel> StatusPanel;  // a status bar's panel is a label placed in the bar
    QString ActiveMsg;
    QString IdleMsg;
    QPointer<QProgressBar> PB;
    int OnCompleteMsg = -1;           // a window message posted after OnComplete, when 0 or more
    qintptr OnCompleteMsgHwnd = -1;   // the window it goes to, when 0 or more
};

struct TSVUI {
    bool Display = true;  // use the transfer window
    QString Caption;
    int RefreshRate = 0;  // least milliseconds between progress updates
    TSVUISettings Settings;
    TSVUIMinimizedStyleSet MinimizedStyle{TSVUIMinimizedStyle::UIMinimizedStyleRate,
                                          TSVUIMinimizedStyle::UIMinimizedStyleProgress};
    TSVUIPosition Position;
    bool Hourglass = true;
    TSVUIParent Parent;
};

// The reduced forms that record, list and column-chooser components publish.
struct TSVSimpleUI {
    QString Caption;
    TSVUISettings Settings;
    TSVUIPosition Position;
    bool Hourglass = true;
    TSVUIParent Parent;
    // False where nobody answers a box (the import service's lists): a failed request is told to
    // the component's OnFailure alone.
    bool FailureBox = true;
};

struct TSVSimpleUI2 {
    QString Caption;
    TSVUISettings Settings;
    TSVUIPosition Position;
};

// The format of a user-defined field; on the wire the decimal text of its value.
enum class TKWUDFFormat : std::uint8_t {
    UDFFormatText,
    UDFFormatInteger,
    UDFFormatDate,
    UDFFormatBoolean,
    UDFFormatLookupSet
};
