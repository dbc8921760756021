/*
 * Drives one camera recording. Start runs the recording dialog, saves its answers, optionally asks
 * for a compressor, builds the camera graph and creates the session with its write-failure and
 * frame-limit callbacks. OpenAviFile then opens a file on that session, PublishView and
 * PublishCaption feed it, and Stop encodes it behind a progress window. OpenAviFile and Stop do
 * nothing useful before Start. The writer's notices are posted to the UI thread and acted on only
 * while the recorder is alive and m_nRecording is unchanged, so a notice from an earlier file is
 * dropped.
 */
#include "app/core/CaptureRecorder.h"

#include "app/core/CoreStrings.h"
#include "archive/export/SaveDialogSettings.h"
#include "archive/recorder/AviFrameSink.h"
#include "archive/recorder/CaptionBlock.h"
#include "common/AppFolders.h"
#include "common/DebugLog.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/MessageBox.h"
#include "platform/StringUtil.h"
#include "platform/UiThread.h"
#include "resources/StringTable.h"

CCaptureRecorder* g_pCaptureRecorder = nullptr;

// Code 5 with an empty reason gives the loaded text followed by "(5)" and no second line.
std::string WriteFailureMessage(int code, const std::string& reason) {
    std::string text = resources::LoadString(kStrErrorCamera) + platform::Format("(%d)", code);
    if (!reason.empty())
        text += "\n" + reason;
    return text;
}

CCaptureRecorder::CCaptureRecorder(IRecorderUi& ui, SinkFactoryMaker sinks, TranscoderMaker transcoders)
    : m_ui(ui), m_makeSinks(std::move(sinks)), m_makeTranscoder(std::move(transcoders)) {
    // Empty makers are replaced by the AVI sink factory and the MP4 transcoder.
    if (!m_makeSinks)
        m_makeSinks = [](const exportfile::VideoCodecChoice& codec) {
            return recorder::AviSinkFactory(codec);
        };
    if (!m_makeTranscoder)
        m_makeTranscoder = [](std::function<void(int)> progress) {
            return recorder::Mp4Transcoder(std::move(progress));
        };
}

CCaptureRecorder::~CCaptureRecorder() {
    // The writer goes first (it reads the camera's sample), then the camera.
    m_pSession.reset();
    m_camera.ReleaseGraph();
}

bool CCaptureRecorder::Start(const std::string& patientId, const std::string& patientName, bool withCamera,
                             int xOffset) {
    m_strRecId = patientId;
    m_strRecName = patientName;

    const exportfile::SaveDialogStart start =
        exportfile::ReadSaveDialogSettings(exportfile::ExportCaller::Recorder);
    RecordingDialogRequest request;
    request.title = resources::LoadString(kStrRecording);
    request.patientId = patientId;
    request.patientName = patientName;
    request.withCamera = withCamera;
    if (withCamera)
        request.cameras = recorder::CCameraCapture::EnumDeviceNames();
    request.camera = start.cameraPrev;
    request.folder = start.folder;
    request.quality = start.qualityIndex;

    RecordingDialogResult result;
    // In camera mode with no devices found, the dialog is skipped and the user sees the no-camera
    // message.
    const int answer = withCamera && request.cameras.empty() ? kRecordingDialogNoCamera
                                                             : m_ui.RunRecordingDialog(request, result);
    if (answer == kRecordingDialogNoCamera) {
        platform::ShowMessageBox(resources::LoadString(kStrNoCamera), GetProductName(),
                                 platform::MsgIcon::Error);
        return false;
    }
    // Any other answer, such as cancel, returns false without saving the settings.
    if (answer != kRecordingDialogOk)
        return false;

    // Saved before the compressor is chosen, so cancelling the compressor still keeps these
    // answers. The camera is stored only in camera mode.
    exportfile::WriteSaveDialogSettings(exportfile::ExportCaller::Recorder, start, result.folder,
                                        result.quality, withCamera ? result.camera : "");
    m_strRecFolder = result.folder;
    m_strRecFileName = result.fileName;
    m_strCameraName = withCamera ? result.camera : "";
    m_bWithCamera = withCamera;
    m_nRecQuality = result.quality;

    // Reset so that a compressor chosen for an earlier recording does not carry over.
    m_codec = {};
    if (m_nRecQuality == recorder::kQualitySelect && !m_ui.ChooseCompressor(m_codec))
        return false;

    if (withCamera) {
        std::string error;
        // A failed graph is only logged; Start still goes on and creates the session.
        if (!m_camera.BuildGraph(m_strCameraName, recorder::kCameraMinWidth, recorder::kCameraMinHeight,
                                 m_ui.PreviewHost(), xOffset, error))
            DebugLog("SyncView camera: %s\n", error.c_str());
    }

    m_pSession = std::make_unique<recorder::RecordingSession>(
        m_makeSinks(m_codec),
        [this, alive = std::weak_ptr<int>(m_alive)](const recorder::WriteFailure& failure) {
            // The writer thread never shows a window: the message goes to the UI thread, which
            // then ends the recording (the recorder may be gone by then).
            platform::PostToUi([this, alive, recording = m_nRecording.load(),
                                text = WriteFailureMessage(failure.code, failure.reason)] {
                platform::ShowMessageBox(text, GetProductName(), platform::MsgIcon::Error);
                // The message box shows even when the recorder is gone. Only m_onWriteFailed is
                // guarded, and the alive check comes first, so m_nRecording is read only while
                // this object exists.
                if (!alive.expired() && recording == m_nRecording && m_onWriteFailed)
                    m_onWriteFailed();
            });
        });
    // The limit stands on the writer's clock: a busy UI thread cannot make a recording longer.
    m_pSession->SetLimit(
        [this, alive = std::weak_ptr<int>(m_alive)] {
            // Same guard as the write failure: the limit callback runs only for the current
            // recording of a live recorder.
            platform::PostToUi([this, alive, recording = m_nRecording.load()] {
                if (!alive.expired() && recording == m_nRecording && m_onLimit)
                    m_onLimit();
            });
        },
        m_nLimitFrames);
    m_pSession->SetCamera(m_camera.Camera());
    return true;
}

void CCaptureRecorder::SetPatient(const std::string& patientId, const std::string& patientName) {
    m_strRecId = patientId;
    m_strRecName = patientName;
}

bool CCaptureRecorder::OpenAviFile() {
    m_lastOpen = {};
    if (!m_pSession) {
        m_lastOpen.reason = "the recorder is not ready";
        return false;
    }
    recorder::SessionSetup setup;
    setup.folder = m_strRecFolder;
    setup.patientId = m_strRecId;
    setup.fileName = m_strRecFileName;
    setup.withCamera = m_bWithCamera;
    setup.quality = m_nRecQuality;
    m_bHaveCaption = false;
    // Makes WantsView true for the first frame clock of the new file, unless that clock is itself
    // -1.
    m_nViewClock = -1;
    ++m_nRecording;  // before its writer starts, which posts under this count
    m_lastOpen = m_pSession->Open(setup, platform::GetLocalTime());
    if (!m_lastOpen.ok)
        return false;
    // The start time is set only after a successful open.
    m_tRecordStart = platform::Clock().UtcMicros();
    return true;
}

recorder::FinishOutcome CCaptureRecorder::Stop() {
    // m_bStopping turns away a nested Stop while encoding runs, so a second encode cannot begin
    // inside the first.
    if (!m_pSession || m_bStopping)
        return {};
    m_bStopping = true;
    m_tRecordStart = 0;
    recorder::FinishOutcome outcome;
    const recorder::RecorderState state = m_pSession->State();
    // Only a recording or stop-requested session is encoded; any other state returns an empty
    // outcome without a progress window.
    if (state == recorder::RecorderState::Recording || state == recorder::RecorderState::StopRequested) {
        m_ui.BeginEncoding();
        outcome = m_pSession->Stop(m_makeTranscoder([this](int percent) { m_ui.EncodingProgress(percent); }));
        m_ui.EndEncoding();
    }
    m_bStopping = false;
    return outcome;
}

recorder::RecorderState CCaptureRecorder::RecorderState() const {
    return m_pSession ? m_pSession->State() : recorder::RecorderState::Idle;
}

bool CCaptureRecorder::WantsView() const {
    // True once for each new frame clock value, because PublishView stores the clock it served.
    return m_pSession && m_pSession->FrameClock() != m_nViewClock;
}

void CCaptureRecorder::PublishView(const Image32& view) {
    if (!m_pSession)
        return;
    m_nViewClock = m_pSession->FrameClock();
    m_pSession->PublishView(view);
}

void CCaptureRecorder::PublishCaption(const recorder::CaptionValues& values) {
    // Captions go out only in camera mode, and only when the values change. The first call after
    // OpenAviFile always passes, because m_bHaveCaption was reset there.
    if (!m_pSession || !m_bWithCamera || (m_bHaveCaption && values == m_caption))
        return;
    m_caption = values;
    m_bHaveCaption = true;
    m_pSession->PublishCaption(recorder::RenderCaptionBlock(values, GetProductName(), m_ui.CaptionIcon()));
}

void DeleteCaptureRecorder(CCaptureRecorder* recorder) {
    // Runs the destructor, which drops the session before releasing the camera graph.
    delete recorder;
}
