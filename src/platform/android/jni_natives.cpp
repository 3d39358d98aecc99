// The native methods of the Java host classes: the decode stream and the picked song come in here and
// go to the game's entry points, as do a failed advertisement and a closed native dialog.
// JNI_OnLoad installs the AndroidHost.
#include <jni.h>

#include <memory>

#include "engine/scene/director.h"
#include "platform/android/android_host.h"
#include "platform/native_entry_points.h"
#include "platform/service_entry_points.h"

namespace {

std::unique_ptr<vexatune::AndroidHost> installedHost;

// The bytes of a direct buffer, or null when the object is not one (or is shorter than claimed).
const void* directBytes(JNIEnv* env, jobject buffer, jint byteCount) {
    if (!buffer || byteCount <= 0) return nullptr;
    void* address = env->GetDirectBufferAddress(buffer);
    const jlong capacity = env->GetDirectBufferCapacity(buffer);
    if (!address || capacity < byteCount) return nullptr;
    return address;
}

}  // namespace

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) return JNI_ERR;
    jclass hostClass = env->FindClass(vexatune::kHostClassName);
    if (!hostClass) env->ExceptionClear();
    jclass alertClass = env->FindClass(vexatune::kNativeAlertClassName);
    if (!alertClass) env->ExceptionClear();
    if (hostClass) {
        installedHost = std::make_unique<vexatune::AndroidHost>(vm, env, hostClass, alertClass);
        vexatune::HostActivity::setCurrent(installedHost.get());
    }
    if (hostClass) env->DeleteLocalRef(hostClass);
    if (alertClass) env->DeleteLocalRef(alertClass);
    return JNI_VERSION_1_6;
}

JNIEXPORT void JNICALL Java_org_vexatune_VexatuneHost_onDecodeStarted(JNIEnv*, jclass, jint channelCount,
                                                                      jint sampleRateHz, jfloat durationSec) {
    vexatune::onDecodeStarted(channelCount, sampleRateHz, durationSec);
}

JNIEXPORT void JNICALL Java_org_vexatune_VexatuneHost_processAudioData(JNIEnv* env, jclass, jobject buffer,
                                                                       jint ignored, jint byteCount) {
    if (const void* data = directBytes(env, buffer, byteCount)) vexatune::processAudioData(data, ignored, byteCount);
}

JNIEXPORT void JNICALL Java_org_vexatune_VexatuneHost_processEncodedMP3Data(JNIEnv* env, jclass, jobject buffer,
                                                                            jint ignored, jint byteCount) {
    if (const void* data = directBytes(env, buffer, byteCount))
        vexatune::processEncodedMP3Data(data, ignored, byteCount);
}

JNIEXPORT void JNICALL Java_org_vexatune_VexatuneHost_onDecodeFinished(JNIEnv*, jclass) {
    vexatune::onDecodeFinished();
}

JNIEXPORT void JNICALL Java_org_vexatune_VexatuneHost_onDecodeError(JNIEnv*, jclass) { vexatune::onDecodeError(); }

JNIEXPORT void JNICALL Java_org_vexatune_VexatuneHost_onYoutubeProcessingError(JNIEnv*, jclass) {
    vexatune::onYoutubeProcessingError();
}

JNIEXPORT void JNICALL Java_org_vexatune_VexatuneHost_loadSongFromAndroid(JNIEnv* env, jclass, jstring title,
                                                                          jstring artistName, jstring albumName,
                                                                          jstring audioPath) {
    vexatune::loadSongFromAndroid(vexatune::javaStringToUtf8(env, title), vexatune::javaStringToUtf8(env, artistName),
                                  vexatune::javaStringToUtf8(env, albumName),
                                  vexatune::javaStringToUtf8(env, audioPath));
}

// The host calls these two on its UI thread; the game's answers touch engine objects, so they run
// on the engine's main thread at the start of its next frame.
JNIEXPORT void JNICALL Java_org_vexatune_VexatuneHost_onAdLoadError(JNIEnv* env, jclass, jstring error) {
    vexa::Director::getInstance()->getScheduler()->performFunctionInMainThread(
        [text = vexatune::javaStringToUtf8(env, error)] { vexatune::onAdLoadError(text); });
}

JNIEXPORT void JNICALL Java_org_vexatune_NativeAlert_alertDidDismiss(JNIEnv* env, jclass, jstring alertId,
                                                                     jint buttonIndex) {
    vexa::Director::getInstance()->getScheduler()->performFunctionInMainThread(
        [id = vexatune::javaStringToUtf8(env, alertId), buttonIndex] { vexatune::alertDidDismiss(id, buttonIndex); });
}

}  // extern "C"
