"""The check both kill tests make of the settings database a kill may have interrupted."""

import os
import sqlite3


def check_settings(data_dir, state):
    path = os.path.join(data_dir, "settings.sqlite")
    if not os.path.exists(path):
        return None
    db = sqlite3.connect(path, timeout=5)
    try:
        verdict = db.execute("PRAGMA integrity_check").fetchone()[0]
        if verdict != "ok":
            return f"integrity check says {verdict!r}"
        tables = {row[0] for row in db.execute("SELECT name FROM sqlite_master WHERE type = 'table'")}
        if "settings" not in tables:
            # A kill inside the store's very first transaction leaves a database with nothing
            # committed, and the next start makes the table. Once the table was there, it stays.
            if not tables and not state.get("had_table"):
                return None
            return "lost its settings table"
        state["had_table"] = True
        db.execute("SELECT key, value FROM settings").fetchall()
    except sqlite3.Error as e:
        return f"does not read: {e}"
    finally:
        db.close()
    return None
