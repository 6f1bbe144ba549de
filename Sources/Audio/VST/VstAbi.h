#pragma once

// The binary interface between a VST 2.4 host and this plug-in: the effect
// record, the function shapes, the opcode and flag numbers and the structures
// that cross the boundary, written from the published facts of the
// interface. The host never sees C++: only this record, its function
// pointers, these structures and these numbers.
//
// Both targets are x86-64 (Windows x64 and Linux), where one calling
// convention serves every function; the sizes and offsets asserted at the
// end are those that both hosts' compilers lay out.

#include <cstddef>
#include <cstdint>

namespace zyn {

struct AEffect;

// The host callback (also the dispatcher's shape): effect, opcode, index,
// value, pointer, option. The option is a 32-bit float on every platform.
using audioMasterCallback = intptr_t (*)(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                         float opt);
using AEffectDispatcherProc = intptr_t (*)(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                           float opt);
using AEffectProcessProc = void (*)(AEffect* effect, float** inputs, float** outputs, int32_t sampleFrames);
using AEffectProcessDoubleProc = void (*)(AEffect* effect, double** inputs, double** outputs, int32_t sampleFrames);
using AEffectSetParameterProc = void (*)(AEffect* effect, int32_t index, float parameter);
using AEffectGetParameterProc = float (*)(AEffect* effect, int32_t index);
// The module's one export: the host callback in, the effect record or null out.
using VstPluginMainProc = AEffect* (*)(audioMasterCallback host);

// A four-character code: the first character is the most significant byte.
constexpr int32_t vstFourCharCode(char a, char b, char c, char d)
{
    return int32_t((uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) | (uint32_t(uint8_t(c)) << 8) |
                   uint32_t(uint8_t(d)));
}

constexpr int32_t kEffectMagic = vstFourCharCode('V', 's', 't', 'P'); // 0x56737450
constexpr int32_t kVstVersion = 2400;

// The effect record. It stays at one address for the life of the instance;
// the host must not touch it after effClose returns.
struct AEffect
{
    int32_t magic;                 // kEffectMagic
    AEffectDispatcherProc dispatcher;
    AEffectProcessProc process;    // deprecated accumulating process; kept non-null and unlike processReplacing
    AEffectSetParameterProc setParameter;
    AEffectGetParameterProc getParameter;
    int32_t numPrograms;
    int32_t numParams;
    int32_t numInputs;
    int32_t numOutputs;
    int32_t flags;                 // VstAEffectFlags
    intptr_t resvd1;               // the host's; the plug-in leaves it alone
    intptr_t resvd2;               // the host's; the plug-in leaves it alone
    int32_t initialDelay;          // latency in frames
    int32_t realQualities;         // deprecated
    int32_t offQualities;          // deprecated
    float ioRatio;                 // deprecated, 1.0
    void* object;                  // the plug-in's own object
    void* user;                    // the host's own pointer
    int32_t uniqueID;              // four-character code of the plug-in
    int32_t version;               // the plug-in's own version
    AEffectProcessProc processReplacing;
    AEffectProcessDoubleProc processDoubleReplacing;
    char future[56];
};

enum VstAEffectFlags : int32_t {
    effFlagsHasEditor = 1 << 0,
    effFlagsHasClip = 1 << 1,   // deprecated
    effFlagsHasVu = 1 << 2,     // deprecated
    effFlagsCanMono = 1 << 3,   // deprecated
    effFlagsCanReplacing = 1 << 4,
    effFlagsProgramChunks = 1 << 5,
    effFlagsIsSynth = 1 << 8,
    effFlagsNoSoundInStop = 1 << 9,
    effFlagsExtIsAsync = 1 << 10,  // deprecated
    effFlagsExtHasBuffer = 1 << 11, // deprecated
    effFlagsCanDoubleReplacing = 1 << 12,
};

// Host to plug-in, through AEffect::dispatcher. Deprecated numbers are listed
// so that nothing else is ever given their meaning.
enum AEffectOpcodes : int32_t {
    effOpen = 0,
    effClose = 1,
    effSetProgram = 2,        // value: program
    effGetProgram = 3,
    effSetProgramName = 4,    // ptr: text
    effGetProgramName = 5,    // ptr: char[kVstMaxProgNameLen]
    effGetParamLabel = 6,     // index, ptr: char[kVstMaxParamStrLen]
    effGetParamDisplay = 7,   // index, ptr: char[kVstMaxParamStrLen]
    effGetParamName = 8,      // index, ptr: char[kVstMaxParamStrLen]
    effGetVu = 9,             // deprecated
    effSetSampleRate = 10,    // opt: sample rate
    effSetBlockSize = 11,     // value: largest block
    effMainsChanged = 12,     // value: 0 suspend, else resume
    effEditGetRect = 13,      // ptr: ERect** out
    effEditOpen = 14,         // ptr: parent window
    effEditClose = 15,
    effEditDraw = 16,         // deprecated
    effEditMouse = 17,        // deprecated
    effEditKey = 18,          // deprecated
    effEditIdle = 19,
    effEditTop = 20,          // deprecated
    effEditSleep = 21,        // deprecated
    effIdentify = 22,         // deprecated
    effGetChunk = 23,         // index: 0 bank, 1 program; ptr: void** out; result: byte size
    effSetChunk = 24,         // index: 0 bank, 1 program; value: byte size; ptr: data
    effProcessEvents = 25,    // ptr: VstEvents*
    effCanBeAutomated = 26,   // index
    effString2Parameter = 27, // index, ptr: text
    effGetNumProgramCategories = 28, // deprecated
    effGetProgramNameIndexed = 29,   // index: program, value: category, ptr: char[kVstMaxProgNameLen]
    effCopyProgram = 30,      // deprecated
    effConnectInput = 31,     // deprecated
    effConnectOutput = 32,    // deprecated
    effGetInputProperties = 33,  // index, ptr: VstPinProperties*
    effGetOutputProperties = 34, // index, ptr: VstPinProperties*
    effGetPlugCategory = 35,
    effGetCurrentPosition = 36,   // deprecated
    effGetDestinationBuffer = 37, // deprecated
    effOfflineNotify = 38,
    effOfflinePrepare = 39,
    effOfflineRun = 40,
    effProcessVarIo = 41,
    effSetSpeakerArrangement = 42, // value: input VstSpeakerArrangement*, ptr: output VstSpeakerArrangement*
    effSetBlockSizeAndSampleRate = 43, // deprecated
    effSetBypass = 44,
    effGetEffectName = 45,    // ptr: char[kVstMaxEffectNameLen]
    effGetErrorText = 46,     // deprecated
    effGetVendorString = 47,  // ptr: char[kVstMaxVendorStrLen]
    effGetProductString = 48, // ptr: char[kVstMaxProductStrLen]
    effGetVendorVersion = 49,
    effVendorSpecific = 50,   // index, value, ptr, opt: the vendor's own
    effCanDo = 51,            // ptr: text; result 1 yes, -1 no, 0 unknown
    effGetTailSize = 52,
    effIdle = 53,             // deprecated
    effGetIcon = 54,          // deprecated
    effSetViewPosition = 55,  // deprecated
    effGetParameterProperties = 56, // index, ptr: VstParameterProperties*
    effKeysRequired = 57,     // deprecated
    effGetVstVersion = 58,    // result: kVstVersion
    effEditKeyDown = 59,
    effEditKeyUp = 60,
    effSetEditKnobMode = 61,
    effGetMidiProgramName = 62,
    effGetCurrentMidiProgram = 63,
    effGetMidiProgramCategory = 64,
    effHasMidiProgramsChanged = 65,
    effGetMidiKeyName = 66,
    effBeginSetProgram = 67,
    effEndSetProgram = 68,
    effGetSpeakerArrangement = 69, // value: VstSpeakerArrangement** input, ptr: VstSpeakerArrangement** output
    effShellGetNextPlugin = 70,
    effStartProcess = 71,
    effStopProcess = 72,
    effSetTotalSampleToProcess = 73,
    effSetPanLaw = 74,
    effBeginLoadBank = 75,    // ptr: VstPatchChunkInfo*
    effBeginLoadProgram = 76, // ptr: VstPatchChunkInfo*
    effSetProcessPrecision = 77, // value: VstProcessPrecision
    effGetNumMidiInputChannels = 78,
    effGetNumMidiOutputChannels = 79,
};

// Plug-in to host, through the host callback. Number 5 was never used.
enum AudioMasterOpcodes : int32_t {
    audioMasterAutomate = 0,  // index: parameter, opt: normalised value
    audioMasterVersion = 1,   // effect may be null; result: host's VST version, 0 for a pre-2.0 host
    audioMasterCurrentId = 2,
    audioMasterIdle = 3,
    audioMasterPinConnected = 4, // deprecated
    audioMasterWantMidi = 6,     // deprecated
    audioMasterGetTime = 7,      // value: request mask; result: VstTimeInfo* or 0
    audioMasterProcessEvents = 8,
    audioMasterSetTime = 9,                    // deprecated
    audioMasterTempoAt = 10,                   // deprecated
    audioMasterGetNumAutomatableParameters = 11, // deprecated
    audioMasterGetParameterQuantization = 12,  // deprecated
    audioMasterIOChanged = 13,   // result: 1 when the host re-read inputs, outputs and latency
    audioMasterNeedIdle = 14,    // deprecated
    audioMasterSizeWindow = 15,  // index: width, value: height
    audioMasterGetSampleRate = 16,
    audioMasterGetBlockSize = 17,
    audioMasterGetInputLatency = 18,
    audioMasterGetOutputLatency = 19,
    audioMasterGetPreviousPlug = 20,         // deprecated
    audioMasterGetNextPlug = 21,             // deprecated
    audioMasterWillReplaceOrAccumulate = 22, // deprecated
    audioMasterGetCurrentProcessLevel = 23,  // result: VstProcessLevels
    audioMasterGetAutomationState = 24,      // result: VstAutomationStates
    audioMasterOfflineStart = 25,
    audioMasterOfflineRead = 26,
    audioMasterOfflineWrite = 27,
    audioMasterOfflineGetCurrentPass = 28,
    audioMasterOfflineGetCurrentMetaPass = 29,
    audioMasterSetOutputSampleRate = 30,          // deprecated
    audioMasterGetOutputSpeakerArrangement = 31,  // deprecated
    audioMasterGetVendorString = 32,  // ptr: char[kVstMaxVendorStrLen]
    audioMasterGetProductString = 33, // ptr: char[kVstMaxProductStrLen]
    audioMasterGetVendorVersion = 34,
    audioMasterVendorSpecific = 35,
    audioMasterSetIcon = 36,          // deprecated
    audioMasterCanDo = 37,            // ptr: text
    audioMasterGetLanguage = 38,      // result: VstHostLanguage
    audioMasterOpenWindow = 39,       // deprecated
    audioMasterCloseWindow = 40,      // deprecated
    audioMasterGetDirectory = 41,
    audioMasterUpdateDisplay = 42,
    audioMasterBeginEdit = 43,        // index: parameter
    audioMasterEndEdit = 44,          // index: parameter
    audioMasterOpenFileSelector = 45,
    audioMasterCloseFileSelector = 46,
    audioMasterEditFile = 47,                     // deprecated
    audioMasterGetChunkFile = 48,                 // deprecated
    audioMasterGetInputSpeakerArrangement = 49,   // deprecated
};

// Buffer sizes of the texts that cross the boundary, terminator included.
enum VstStringConstants : int32_t {
    kVstMaxProgNameLen = 24,
    kVstMaxParamStrLen = 8,
    kVstMaxVendorStrLen = 64,
    kVstMaxProductStrLen = 64,
    kVstMaxEffectNameLen = 32,
    kVstMaxNameLen = 64,
    kVstMaxLabelLen = 64,
    kVstMaxShortLabelLen = 8,
    kVstMaxCategLabelLen = 24,
    kVstMaxFileNameLen = 100,
};

enum VstPlugCategory : int32_t {
    kPlugCategUnknown = 0,
    kPlugCategEffect = 1,
    kPlugCategSynth = 2,
    kPlugCategAnalysis = 3,
    kPlugCategMastering = 4,
    kPlugCategSpacializer = 5,
    kPlugCategRoomFx = 6,
    kPlugSurroundFx = 7,
    kPlugCategRestoration = 8,
    kPlugCategOfflineProcess = 9,
    kPlugCategShell = 10,
    kPlugCategGenerator = 11,
    kPlugCategMaxCount = 12,
};

enum VstProcessPrecision : int32_t {
    kVstProcessPrecision32 = 0,
    kVstProcessPrecision64 = 1,
};

enum VstProcessLevels : int32_t {
    kVstProcessLevelUnknown = 0,
    kVstProcessLevelUser = 1,
    kVstProcessLevelRealtime = 2,
    kVstProcessLevelPrefetch = 3,
    kVstProcessLevelOffline = 4,
};

enum VstAutomationStates : int32_t {
    kVstAutomationUnsupported = 0,
    kVstAutomationOff = 1,
    kVstAutomationRead = 2,
    kVstAutomationWrite = 3,
    kVstAutomationReadWrite = 4,
};

enum VstHostLanguage : int32_t {
    kVstLangEnglish = 1,
    kVstLangGerman = 2,
    kVstLangFrench = 3,
    kVstLangItalian = 4,
    kVstLangSpanish = 5,
    kVstLangJapanese = 6,
};

// Transport and timing as the host sees them at the current process call.
struct VstTimeInfo
{
    double samplePos;          // always valid
    double sampleRate;         // always valid
    double nanoSeconds;
    double ppqPos;             // quarter notes
    double tempo;              // beats per minute
    double barStartPos;        // quarter notes
    double cycleStartPos;      // quarter notes
    double cycleEndPos;        // quarter notes
    int32_t timeSigNumerator;
    int32_t timeSigDenominator;
    int32_t smpteOffset;       // 1/80 frame
    int32_t smpteFrameRate;    // VstSmpteFrameRate
    int32_t samplesToNextClock;
    int32_t flags;             // VstTimeInfoFlags
};

// The validity bits (0x100 and up) also form the request mask of
// audioMasterGetTime; the transport bits are state.
enum VstTimeInfoFlags : int32_t {
    kVstTransportChanged = 1 << 0,
    kVstTransportPlaying = 1 << 1,
    kVstTransportCycleActive = 1 << 2,
    kVstTransportRecording = 1 << 3,
    kVstAutomationWriting = 1 << 6,
    kVstAutomationReading = 1 << 7,
    kVstNanosValid = 1 << 8,
    kVstPpqPosValid = 1 << 9,
    kVstTempoValid = 1 << 10,
    kVstBarsValid = 1 << 11,
    kVstCyclePosValid = 1 << 12,
    kVstTimeSigValid = 1 << 13,
    kVstSmpteValid = 1 << 14,
    kVstClockValid = 1 << 15,
};

enum VstSmpteFrameRate : int32_t {
    kVstSmpte24fps = 0,
    kVstSmpte25fps = 1,
    kVstSmpte2997fps = 2,
    kVstSmpte30fps = 3,
    kVstSmpte2997dfps = 4,
    kVstSmpte30dfps = 5,
    kVstSmpteFilm16mm = 6,
    kVstSmpteFilm35mm = 7,
    kVstSmpte239fps = 10,
    kVstSmpte249fps = 11,
    kVstSmpte599fps = 12,
    kVstSmpte60fps = 13,
};

// Events. byteSize is written differently by different hosts: never read it.
struct VstEvent
{
    int32_t type;        // VstEventTypes
    int32_t byteSize;
    int32_t deltaFrames; // frame offset in the block
    int32_t flags;
    char data[16];
};

// The host's block of events: numEvents pointers follow inline (two are
// declared; the host allocates as many as it passes).
struct VstEvents
{
    int32_t numEvents;
    intptr_t reserved;
    VstEvent* events[2];
};

enum VstEventTypes : int32_t {
    kVstMidiType = 1,
    kVstAudioType = 2,     // deprecated
    kVstVideoType = 3,     // deprecated
    kVstParameterType = 4, // deprecated
    kVstTriggerType = 5,   // deprecated
    kVstSysExType = 6,
};

struct VstMidiEvent
{
    int32_t type;         // kVstMidiType
    int32_t byteSize;
    int32_t deltaFrames;
    int32_t flags;        // VstMidiEventFlags
    int32_t noteLength;   // frames, 0 when unknown
    int32_t noteOffset;   // frames, 0 when unknown
    char midiData[4];     // one to three bytes, the fourth 0
    char detune;          // -64 to +63 cents
    char noteOffVelocity;
    char reserved1;
    char reserved2;
};

enum VstMidiEventFlags : int32_t {
    kVstMidiEventIsRealtime = 1 << 0,
};

struct VstMidiSysexEvent
{
    int32_t type;         // kVstSysExType
    int32_t byteSize;
    int32_t deltaFrames;
    int32_t flags;
    int32_t dumpBytes;
    intptr_t resvd1;
    char* sysexDump;
    intptr_t resvd2;
};

// The editor's rectangle: top, left, bottom, right (not x, y, w, h).
struct ERect
{
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
};

struct VstSpeakerProperties
{
    float azimuth;     // radians; 10 for an LFE
    float elevation;   // radians; 10 for an LFE
    float radius;      // metres; 0 for an LFE
    float reserved;
    char name[kVstMaxNameLen]; // not always terminated by hosts
    int32_t type;      // VstSpeakerType
    char future[28];
};

// Declared with eight speakers but variable in length: a block holds
// kVstSpeakerArrangementHeader bytes and numChannels speakers, no more.
struct VstSpeakerArrangement
{
    int32_t type;        // VstSpeakerArrangementType
    int32_t numChannels;
    VstSpeakerProperties speakers[8];
};

constexpr size_t kVstSpeakerArrangementHeader = 8;

enum VstSpeakerArrangementType : int32_t {
    kSpeakerArrUserDefined = -2,
    kSpeakerArrEmpty = -1,
    kSpeakerArrMono = 0,
    kSpeakerArrStereo = 1,
    kSpeakerArrStereoSurround = 2,
    kSpeakerArrStereoCenter = 3,
    kSpeakerArrStereoSide = 4,
    kSpeakerArrStereoCLfe = 5,
    kSpeakerArr30Cine = 6,
    kSpeakerArr30Music = 7,
    kSpeakerArr31Cine = 8,
    kSpeakerArr31Music = 9,
    kSpeakerArr40Cine = 10,
    kSpeakerArr40Music = 11,
    kSpeakerArr41Cine = 12,
    kSpeakerArr41Music = 13,
    kSpeakerArr50 = 14,
    kSpeakerArr51 = 15,
    kSpeakerArr60Cine = 16,
    kSpeakerArr60Music = 17,
    kSpeakerArr61Cine = 18,
    kSpeakerArr61Music = 19,
    kSpeakerArr70Cine = 20,
    kSpeakerArr70Music = 21,
    kSpeakerArr71Cine = 22,
    kSpeakerArr71Music = 23,
    kSpeakerArr80Cine = 24,
    kSpeakerArr80Music = 25,
    kSpeakerArr81Cine = 26,
    kSpeakerArr81Music = 27,
    kSpeakerArr102 = 28,
    kNumSpeakerArr = 29,
};

enum VstSpeakerType : int32_t {
    kSpeakerUndefined = 0x7FFFFFFF,
    kSpeakerM = 0,
    kSpeakerL = 1,
    kSpeakerR = 2,
    kSpeakerC = 3,
    kSpeakerLfe = 4,
    kSpeakerLs = 5,
    kSpeakerRs = 6,
    kSpeakerLc = 7,
    kSpeakerRc = 8,
    kSpeakerS = 9,
    kSpeakerCs = kSpeakerS,
    kSpeakerSl = 10,
    kSpeakerSr = 11,
    kSpeakerTm = 12,
    kSpeakerTfl = 13,
    kSpeakerTfc = 14,
    kSpeakerTfr = 15,
    kSpeakerTrl = 16,
    kSpeakerTrc = 17,
    kSpeakerTrr = 18,
    kSpeakerLfe2 = 19,
    kSpeakerU32 = -32, // user-defined speakers run from -32 to -1
    kSpeakerU1 = -1,
};

struct VstPinProperties
{
    char label[kVstMaxLabelLen];
    int32_t flags;           // VstPinPropertiesFlags
    int32_t arrangementType; // VstSpeakerArrangementType
    char shortLabel[kVstMaxShortLabelLen];
    char future[48];
};

enum VstPinPropertiesFlags : int32_t {
    kVstPinIsActive = 1 << 0,
    kVstPinIsStereo = 1 << 1,
    kVstPinUseSpeaker = 1 << 2,
};

struct VstParameterProperties
{
    float stepFloat;
    float smallStepFloat;
    float largeStepFloat;
    char label[kVstMaxNameLen];
    int32_t flags;           // VstParameterFlags
    int32_t minInteger;
    int32_t maxInteger;
    int32_t stepInteger;
    int32_t largeStepInteger;
    char shortLabel[kVstMaxShortLabelLen];
    int16_t displayIndex;
    int16_t category;
    int16_t numParametersInCategory;
    int16_t reserved;
    char categoryLabel[kVstMaxCategLabelLen];
    char future[16];
};

enum VstParameterFlags : int32_t {
    kVstParameterIsSwitch = 1 << 0,
    kVstParameterUsesIntegerMinMax = 1 << 1,
    kVstParameterUsesFloatStep = 1 << 2,
    kVstParameterUsesIntStep = 1 << 3,
    kVstParameterSupportsDisplayIndex = 1 << 4,
    kVstParameterSupportsDisplayCategory = 1 << 5,
    kVstParameterCanRamp = 1 << 6,
};

struct VstPatchChunkInfo
{
    int32_t version; // 1
    int32_t pluginUniqueID;
    int32_t pluginVersion;
    int32_t numElements;
    char future[48];
};

// The x86-64 layouts, the same for the Windows x64 and the Linux hosts.
static_assert(sizeof(void*) == 8 && sizeof(intptr_t) == 8, "the plug-in is built for x86-64 hosts only");
static_assert(sizeof(float) == 4 && sizeof(double) == 8);

static_assert(kEffectMagic == 0x56737450);
static_assert(offsetof(AEffect, magic) == 0);
static_assert(offsetof(AEffect, dispatcher) == 8);
static_assert(offsetof(AEffect, process) == 16);
static_assert(offsetof(AEffect, setParameter) == 24);
static_assert(offsetof(AEffect, getParameter) == 32);
static_assert(offsetof(AEffect, numPrograms) == 40);
static_assert(offsetof(AEffect, numParams) == 44);
static_assert(offsetof(AEffect, numInputs) == 48);
static_assert(offsetof(AEffect, numOutputs) == 52);
static_assert(offsetof(AEffect, flags) == 56);
static_assert(offsetof(AEffect, resvd1) == 64);
static_assert(offsetof(AEffect, resvd2) == 72);
static_assert(offsetof(AEffect, initialDelay) == 80);
static_assert(offsetof(AEffect, realQualities) == 84);
static_assert(offsetof(AEffect, offQualities) == 88);
static_assert(offsetof(AEffect, ioRatio) == 92);
static_assert(offsetof(AEffect, object) == 96);
static_assert(offsetof(AEffect, user) == 104);
static_assert(offsetof(AEffect, uniqueID) == 112);
static_assert(offsetof(AEffect, version) == 116);
static_assert(offsetof(AEffect, processReplacing) == 120);
static_assert(offsetof(AEffect, processDoubleReplacing) == 128);
static_assert(offsetof(AEffect, future) == 136);
static_assert(sizeof(AEffect) == 192);

static_assert(offsetof(VstTimeInfo, samplePos) == 0);
static_assert(offsetof(VstTimeInfo, sampleRate) == 8);
static_assert(offsetof(VstTimeInfo, nanoSeconds) == 16);
static_assert(offsetof(VstTimeInfo, ppqPos) == 24);
static_assert(offsetof(VstTimeInfo, tempo) == 32);
static_assert(offsetof(VstTimeInfo, barStartPos) == 40);
static_assert(offsetof(VstTimeInfo, cycleStartPos) == 48);
static_assert(offsetof(VstTimeInfo, cycleEndPos) == 56);
static_assert(offsetof(VstTimeInfo, timeSigNumerator) == 64);
static_assert(offsetof(VstTimeInfo, timeSigDenominator) == 68);
static_assert(offsetof(VstTimeInfo, smpteOffset) == 72);
static_assert(offsetof(VstTimeInfo, smpteFrameRate) == 76);
static_assert(offsetof(VstTimeInfo, samplesToNextClock) == 80);
static_assert(offsetof(VstTimeInfo, flags) == 84);
static_assert(sizeof(VstTimeInfo) == 88);

static_assert(offsetof(VstEvent, deltaFrames) == 8 && offsetof(VstEvent, data) == 16 && sizeof(VstEvent) == 32);
static_assert(offsetof(VstEvents, numEvents) == 0);
static_assert(offsetof(VstEvents, reserved) == 8);
static_assert(offsetof(VstEvents, events) == 16);
static_assert(sizeof(VstEvents) == 32);
static_assert(offsetof(VstMidiEvent, noteLength) == 16);
static_assert(offsetof(VstMidiEvent, noteOffset) == 20);
static_assert(offsetof(VstMidiEvent, midiData) == 24);
static_assert(offsetof(VstMidiEvent, detune) == 28);
static_assert(offsetof(VstMidiEvent, noteOffVelocity) == 29);
static_assert(sizeof(VstMidiEvent) == 32);
static_assert(offsetof(VstMidiSysexEvent, dumpBytes) == 16);
static_assert(offsetof(VstMidiSysexEvent, resvd1) == 24);
static_assert(offsetof(VstMidiSysexEvent, sysexDump) == 32);
static_assert(offsetof(VstMidiSysexEvent, resvd2) == 40);
static_assert(sizeof(VstMidiSysexEvent) == 48);

static_assert(offsetof(ERect, top) == 0 && offsetof(ERect, left) == 2 && offsetof(ERect, bottom) == 4 &&
              offsetof(ERect, right) == 6 && sizeof(ERect) == 8);

static_assert(offsetof(VstSpeakerProperties, azimuth) == 0);
static_assert(offsetof(VstSpeakerProperties, elevation) == 4);
static_assert(offsetof(VstSpeakerProperties, radius) == 8);
static_assert(offsetof(VstSpeakerProperties, reserved) == 12);
static_assert(offsetof(VstSpeakerProperties, name) == 16);
static_assert(offsetof(VstSpeakerProperties, type) == 80);
static_assert(offsetof(VstSpeakerProperties, future) == 84);
static_assert(sizeof(VstSpeakerProperties) == 112);
static_assert(offsetof(VstSpeakerArrangement, type) == 0);
static_assert(offsetof(VstSpeakerArrangement, numChannels) == 4);
static_assert(offsetof(VstSpeakerArrangement, speakers) == kVstSpeakerArrangementHeader);
static_assert(sizeof(VstSpeakerArrangement) == 904);

static_assert(offsetof(VstPinProperties, flags) == 64);
static_assert(offsetof(VstPinProperties, arrangementType) == 68);
static_assert(offsetof(VstPinProperties, shortLabel) == 72);
static_assert(offsetof(VstPinProperties, future) == 80);
static_assert(sizeof(VstPinProperties) == 128);

static_assert(offsetof(VstParameterProperties, label) == 12);
static_assert(offsetof(VstParameterProperties, flags) == 76);
static_assert(offsetof(VstParameterProperties, minInteger) == 80);
static_assert(offsetof(VstParameterProperties, maxInteger) == 84);
static_assert(offsetof(VstParameterProperties, stepInteger) == 88);
static_assert(offsetof(VstParameterProperties, largeStepInteger) == 92);
static_assert(offsetof(VstParameterProperties, shortLabel) == 96);
static_assert(offsetof(VstParameterProperties, displayIndex) == 104);
static_assert(offsetof(VstParameterProperties, category) == 106);
static_assert(offsetof(VstParameterProperties, numParametersInCategory) == 108);
static_assert(offsetof(VstParameterProperties, reserved) == 110);
static_assert(offsetof(VstParameterProperties, categoryLabel) == 112);
static_assert(offsetof(VstParameterProperties, future) == 136);
static_assert(sizeof(VstParameterProperties) == 152);

static_assert(offsetof(VstPatchChunkInfo, numElements) == 12 && offsetof(VstPatchChunkInfo, future) == 16 &&
              sizeof(VstPatchChunkInfo) == 64);

} // namespace zyn
