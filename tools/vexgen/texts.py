"""The interface texts in every language the game ships, written out as config/localizedStrings.json."""
import json
import os

VERSION = 1
LANGUAGES = ("en", "ko", "ja", "zh", "fr", "de", "es", "pt")

TEXTS = {
    "alert": {
        "en": "Notice", "ko": "알림", "ja": "お知らせ", "zh": "提示",
        "fr": "Information", "de": "Hinweis", "es": "Aviso", "pt": "Aviso",
    },
    "youShouldUpdate": {
        "en": "A new version of Vexatune is available. Please update to keep playing.",
        "ko": "새 버전의 Vexatune이 나왔습니다. 계속 플레이하려면 업데이트해 주세요.",
        "ja": "Vexatuneの新しいバージョンがあります。プレイを続けるにはアップデートしてください。",
        "zh": "Vexatune 有新版本了，请更新后继续游戏。",
        "fr": "Une nouvelle version de Vexatune est disponible. Mettez le jeu à jour pour continuer à jouer.",
        "de": "Eine neue Version von Vexatune ist verfügbar. Bitte aktualisiere das Spiel, um weiterzuspielen.",
        "es": "Hay una nueva versión de Vexatune. Actualiza el juego para seguir jugando.",
        "pt": "Há uma nova versão do Vexatune. Atualize o jogo para continuar jogando.",
    },
    "willYouUpdate": {
        "en": "A new version of Vexatune is available. Would you like to update now?",
        "ko": "새 버전의 Vexatune이 나왔습니다. 지금 업데이트하시겠습니까?",
        "ja": "Vexatuneの新しいバージョンがあります。今すぐアップデートしますか？",
        "zh": "Vexatune 有新版本了，要现在更新吗？",
        "fr": "Une nouvelle version de Vexatune est disponible. Voulez-vous la mettre à jour maintenant ?",
        "de": "Eine neue Version von Vexatune ist verfügbar. Möchtest du jetzt aktualisieren?",
        "es": "Hay una nueva versión de Vexatune. ¿Quieres actualizar ahora?",
        "pt": "Há uma nova versão do Vexatune. Deseja atualizar agora?",
    },
    "YES": {
        "en": "Yes", "ko": "예", "ja": "はい", "zh": "是",
        "fr": "Oui", "de": "Ja", "es": "Sí", "pt": "Sim",
    },
    "NO": {
        "en": "No", "ko": "아니요", "ja": "いいえ", "zh": "否",
        "fr": "Non", "de": "Nein", "es": "No", "pt": "Não",
    },
    "touchToSearch": {
        "en": "Tap the search button to find a song",
        "ko": "검색 버튼을 눌러 곡을 찾아보세요",
        "ja": "検索ボタンをタップして曲を探しましょう",
        "zh": "点击搜索按钮查找歌曲",
        "fr": "Touchez le bouton de recherche pour trouver un morceau",
        "de": "Tippe auf die Suche, um einen Song zu finden",
        "es": "Toca el botón de búsqueda para encontrar una canción",
        "pt": "Toque no botão de busca para encontrar uma música",
    },
    "noResult": {
        "en": "No songs found", "ko": "검색 결과가 없습니다", "ja": "曲が見つかりません",
        "zh": "没有找到歌曲", "fr": "Aucun morceau trouvé", "de": "Keine Songs gefunden",
        "es": "No se encontraron canciones", "pt": "Nenhuma música encontrada",
    },
    "noMP3": {
        "en": "No music found on this device", "ko": "기기에 음악이 없습니다",
        "ja": "この端末には音楽がありません", "zh": "设备上没有音乐",
        "fr": "Aucune musique sur cet appareil", "de": "Keine Musik auf diesem Gerät",
        "es": "No hay música en este dispositivo", "pt": "Nenhuma música neste dispositivo",
    },
    "noRecentPlay": {
        "en": "No songs played yet", "ko": "아직 플레이한 곡이 없습니다",
        "ja": "まだプレイした曲はありません", "zh": "还没有玩过任何歌曲",
        "fr": "Aucun morceau joué pour l’instant", "de": "Noch keine Songs gespielt",
        "es": "Todavía no has jugado ninguna canción", "pt": "Nenhuma música jogada ainda",
    },
    "sureToExit": {
        "en": "Do you really want to quit?", "ko": "정말 종료하시겠습니까?", "ja": "ゲームを終了しますか？",
        "zh": "确定要退出吗？", "fr": "Voulez-vous vraiment quitter ?",
        "de": "Möchtest du das Spiel wirklich beenden?", "es": "¿Seguro que quieres salir?",
        "pt": "Deseja mesmo sair?",
    },
    "RATE": {
        "en": "RATE", "ko": "평가하기", "ja": "評価する", "zh": "评分",
        "fr": "NOTER", "de": "BEWERTEN", "es": "VALORAR", "pt": "AVALIAR",
    },
    "LIKE US": {
        "en": "LIKE US", "ko": "좋아요", "ja": "いいね！", "zh": "点赞",
        "fr": "J’AIME", "de": "GEFÄLLT MIR", "es": "ME GUSTA", "pt": "CURTIR",
    },
    "notLoggedInToGameService": {
        "en": "Sign in to the game service to see the leaderboards.",
        "ko": "리더보드를 보려면 게임 서비스에 로그인하세요.",
        "ja": "ランキングを見るにはゲームサービスにログインしてください。",
        "zh": "请登录游戏服务以查看排行榜。",
        "fr": "Connectez-vous au service de jeu pour voir les classements.",
        "de": "Melde dich beim Spieldienst an, um die Bestenlisten zu sehen.",
        "es": "Inicia sesión en el servicio de juegos para ver las clasificaciones.",
        "pt": "Entre no serviço de jogos para ver os placares.",
    },
    "Loading Failed": {
        "en": "This song could not be loaded.", "ko": "곡을 불러오지 못했습니다.",
        "ja": "曲を読み込めませんでした。", "zh": "无法加载这首歌曲。",
        "fr": "Impossible de charger ce morceau.", "de": "Der Song konnte nicht geladen werden.",
        "es": "No se pudo cargar la canción.", "pt": "Não foi possível carregar a música.",
    },
    "notAvailable": {
        "en": "This song can’t be played. It may be protected or in a format that isn’t supported.",
        "ko": "이 곡은 재생할 수 없습니다. 보호된 파일이거나 지원하지 않는 형식일 수 있습니다.",
        "ja": "この曲は再生できません。保護されているか、対応していない形式の可能性があります。",
        "zh": "无法播放这首歌曲，文件可能受保护或格式不受支持。",
        "fr": "Ce morceau ne peut pas être lu. Il est peut-être protégé ou dans un format non pris en charge.",
        "de": "Dieser Song kann nicht abgespielt werden. Er ist möglicherweise geschützt oder hat ein nicht unterstütztes Format.",
        "es": "Esta canción no se puede reproducir. Puede estar protegida o tener un formato no compatible.",
        "pt": "Esta música não pode ser reproduzida. Ela pode estar protegida ou em um formato não suportado.",
    },
    "Processing Failed": {
        "en": "Something went wrong while preparing this song. Please try again.",
        "ko": "곡을 준비하는 중 문제가 발생했습니다. 다시 시도해 주세요.",
        "ja": "曲の準備中にエラーが発生しました。もう一度お試しください。",
        "zh": "准备歌曲时出错，请重试。",
        "fr": "Un problème est survenu lors de la préparation du morceau. Veuillez réessayer.",
        "de": "Beim Vorbereiten des Songs ist ein Fehler aufgetreten. Bitte versuche es erneut.",
        "es": "Se produjo un error al preparar la canción. Inténtalo de nuevo.",
        "pt": "Ocorreu um erro ao preparar a música. Tente novamente.",
    },
    "audioOffset": {
        "en": "AUDIO OFFSET",
        "ko": "오디오 싱크",
        "ja": "オーディオ補正",
        "zh": "音频延迟",
        "fr": "DÉCALAGE AUDIO",
        "de": "AUDIO-VERSATZ",
        "es": "DESFASE DE AUDIO",
        "pt": "ATRASO DE ÁUDIO",
    },
    "dropSongFile": {
        "en": "Drop a song file on the game window to play it.",
        "ko": "게임 창에 노래 파일을 끌어다 놓으면 플레이할 수 있습니다.",
        "ja": "曲のファイルをゲームのウィンドウにドロップするとプレイできます。",
        "zh": "把歌曲文件拖到游戏窗口里即可开始游戏。",
        "fr": "Déposez un fichier de chanson sur la fenêtre du jeu pour le jouer.",
        "de": "Zieh eine Songdatei auf das Spielfenster, um sie zu spielen.",
        "es": "Arrastra un archivo de canción a la ventana del juego para jugarlo.",
        "pt": "Arraste um arquivo de música para a janela do jogo para jogá-lo.",
    },
    "musicFolderNotFound": {
        "en": "Music folder not found: %s",
        "ko": "음악 폴더를 찾을 수 없습니다: %s",
        "ja": "音楽フォルダが見つかりません: %s",
        "zh": "找不到音乐文件夹：%s",
        "fr": "Dossier de musique introuvable : %s",
        "de": "Musikordner nicht gefunden: %s",
        "es": "No se encontró la carpeta de música: %s",
        "pt": "Pasta de músicas não encontrada: %s",
    },
    "noNotesFound": {
        "en": "No notes found: the song is silent.",
        "ko": "노트를 찾지 못했습니다: 소리가 없는 곡입니다.",
        "ja": "ノーツが見つかりません：無音の曲です。",
        "zh": "未找到音符：这首歌曲没有声音。",
        "fr": "Aucune note trouvée : le morceau est silencieux.",
        "de": "Keine Noten gefunden: Der Song ist stumm.",
        "es": "No se encontraron notas: la canción está en silencio.",
        "pt": "Nenhuma nota encontrada: a música está em silêncio.",
    },
}


# The texts of the settings a player looks for (volumes, keys, fullscreen, timing display).
SETTINGS_TEXTS = {
}

# The texts of the calibration scene and the audio offset row.
CALIBRATION_TEXTS = {
}

# The leaderboard dialog's readable labels.
LEADERBOARD_TEXTS = {
}

# Notices the game gives about the machine it runs on (no audio device, ...).
NOTICE_TEXTS = {
    "noAudioDevice": {
        "en": "No audio device found: playing without sound",
        "ko": "오디오 장치 없음: 소리 없이 플레이합니다",
        "ja": "オーディオデバイスなし：音なしでプレイ",
        "zh": "未找到音频设备：将无声进行游戏",
        "fr": "Aucun périphérique audio trouvé : jeu sans son",
        "de": "Kein Audiogerät gefunden: Spiel ohne Ton",
        "es": "Sin dispositivo de audio: se juega sin sonido",
        "pt": "Sem dispositivo de áudio: jogando sem som",
    },
}

for _block in (SETTINGS_TEXTS, CALIBRATION_TEXTS, LEADERBOARD_TEXTS, NOTICE_TEXTS):
    TEXTS.update(_block)


def build(resources):
    for key, entry in TEXTS.items():
        missing = [lang for lang in LANGUAGES if not entry.get(lang)]
        if missing:
            raise ValueError("text %r lacks %s" % (key, ", ".join(missing)))
    os.makedirs(os.path.join(resources, "config"), exist_ok=True)
    data = {key: {lang: TEXTS[key][lang] for lang in LANGUAGES} for key in TEXTS}
    with open(os.path.join(resources, "config", "localizedStrings.json"), "w", encoding="utf-8") as f:
        json.dump({"version": VERSION, "data": data}, f, ensure_ascii=False, indent=1)
        f.write("\n")
