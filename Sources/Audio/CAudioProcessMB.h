#pragma once

#include "Audio/CAudioProcessInnerBase.h"
#include "Audio/CAudioProcessParam.h"
#include "Core/CArray.h"
#include "Core/CPtrArray.h"
#include "Core/CString.h"

#include <cstdint>

namespace zyn {

class CAudioProcessDefBase;

// Splits its input into frequency bands and runs a copy of its definition's
// process per band, behind low-pass, optional high-pass (cascade) and
// optional pre stages made from other definitions. Every band process is an
// output source of the container, so downstream ports receive one link per
// band and combine them. The bands follow a count parameter and a list of
// split frequencies; a rebuild keeps every band whose topology stays.
class CAudioProcessMB : public CAudioProcessInnerBase
{
public:
    // More bands than this are never built, whatever the parameters say.
    static constexpr int32_t kMaxBands = 64;

    // The stages of one band for one container input port.
    struct PortStage
    {
        int32_t port;
        CAudioProcessBase* lowPass;
        CAudioProcessBase* highPass;
        CAudioProcessBase* pre;
    };

    class Band
    {
    public:
        explicit Band(int32_t index) : index(index) {}
        // The band process first, then the filters, each kind from the last
        // port to the first.
        ~Band();
        Band(const Band&) = delete;
        Band& operator=(const Band&) = delete;

        PortStage* findStage(int32_t port);

        int32_t index;
        // The container ports the band is connected for, ascending.
        CArray<PortStage> stages;
        CAudioProcessBase* process = nullptr;
    };

    CAudioProcessMB() = default;
    ~CAudioProcessMB() override;

    ZYN_MUST_CHECK CError* init() override;
    void reset() override;
    void update() override;
    void process() override;
    void disconnect() override;
    int32_t changeBuffers() const override;
    void prepareChannels(int32_t channels) override;

    // Bands for a count value, a list of split frequencies and a sample
    // rate: the count rounded, fewer when the list ends, reaches half the
    // rate or stops rising; never fewer than 1 nor more than kMaxBands.
    static int32_t bandCount(double count, const double* frequencies, int32_t frequencyCount, double sampleRate);

    int32_t bandsBuilt() const { return m_bands.count(); }
    const Band* band(int32_t i) const { return m_bands[i]; }
    const CArray<CAudioProcessBase*>& runList() const { return m_runList; }
    const CAudioProcessParam& countBinding() const { return m_countBinding; }
    const CAudioProcessParam& freqBinding() const { return m_freqBinding; }

private:
    void rebuild();
    void setBandCount(int32_t count);
    void appendBand(int32_t count);
    void removeLastBand();
    // Disconnects the band from the ports it no longer has (connectNew
    // false) or connects it for the ports it lacks (connectNew true).
    void syncBandPorts(Band& band, bool last, const CArray<int32_t>& ports, bool connectNew);
    void connectBandPort(Band& band, int32_t port, bool last);
    void disconnectBandPort(Band& band, int32_t port);
    CAudioProcessBase* makeStage(const CAudioProcessDefBase* definition, const CString& name, int32_t band);
    void dropStage(CAudioProcessBase*& stage);
    void rebuildRunList();

    CString m_lowPassName;
    CString m_highPassName;
    CString m_preName;
    CString m_bandName;
    CAudioProcessParam m_freqBinding;
    CAudioProcessParam m_countBinding;
    CArray<CAudioProcessBase*> m_runList;
    CArray<int32_t> m_portIds;
    CPtrArray<Band> m_bands;
    const CAudioProcessDefBase* m_preDef = nullptr;
    const CAudioProcessDefBase* m_lowPassDef = nullptr;
    const CAudioProcessDefBase* m_highPassDef = nullptr;
};

} // namespace zyn
