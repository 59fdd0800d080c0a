import type { QrDecoder } from './qr-decoder';

export interface CameraScan {
  stop(): void;
}

export async function openCamera(): Promise<MediaStream> {
  if (!navigator.mediaDevices?.getUserMedia) throw new Error('no camera interface');
  return navigator.mediaDevices.getUserMedia({ video: { facingMode: { ideal: 'environment' } }, audio: false });
}

/**
 * Shows the stream in the video and tries every painted frame until one decodes; the first text found
 * ends the scan. stop() ends the loop and releases the camera.
 */
export function scanFrames(
  video: HTMLVideoElement,
  stream: MediaStream,
  decode: QrDecoder,
  onText: (text: string) => void,
): CameraScan {
  const canvas = document.createElement('canvas');
  const context = canvas.getContext('2d', { willReadFrequently: true });
  let frame = 0;
  let stopped = false;
  const stop = () => {
    stopped = true;
    cancelAnimationFrame(frame);
    for (const track of stream.getTracks()) track.stop();
    video.srcObject = null;
  };
  const tick = () => {
    if (stopped) return;
    if (context && video.readyState >= HTMLMediaElement.HAVE_CURRENT_DATA && video.videoWidth > 0) {
      canvas.width = video.videoWidth;
      canvas.height = video.videoHeight;
      context.drawImage(video, 0, 0, canvas.width, canvas.height);
      const { data } = context.getImageData(0, 0, canvas.width, canvas.height);
      const text = decode(data, canvas.width, canvas.height);
      if (text !== null) {
        stop();
        onText(text);
        return;
      }
    }
    frame = requestAnimationFrame(tick);
  };
  video.srcObject = stream;
  video.muted = true;
  video.setAttribute('playsinline', 'true');
  video.play().catch(() => {});
  frame = requestAnimationFrame(tick);
  return { stop };
}
